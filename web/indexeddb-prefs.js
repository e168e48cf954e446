// The page's side of IndexedDbPrefsBackend: the records as read when the page opened the
// database, updated at each commit, and one IndexedDB transaction per commit.
Module['idbPrefs'] = (function () {
  'use strict';
  const STORE = 'prefs';
  let db = null;
  const records = new Map();  // key: name units joined by ',' -> [units, kind, value]
  let pending = [];

  function open(name) {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(name, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        db = request.result;
        const all = db.transaction(STORE, 'readonly').objectStore(STORE).getAll();
        all.onerror = () => reject(all.error);
        all.onsuccess = () => {
          records.clear();
          for (const r of all.result) records.set(r[0].join(','), r);
          resolve();
        };
      };
    });
  }

  function recordsJson() {
    return JSON.stringify(Array.from(records.values()));
  }

  function commit(json) {
    const flush = JSON.parse(json);
    const transaction = db.transaction(STORE, 'readwrite', { durability: 'strict' });
    const store = transaction.objectStore(STORE);
    if (flush.clear) {
      records.clear();
      store.clear();
    }
    for (const change of flush.changes) {
      const key = change[0].join(',');
      if (change.length === 1) {
        records.delete(key);
        store.delete(key);
      } else {
        records.set(key, change);
        store.put(change, key);
      }
    }
    pending.push(new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    }));
  }

  // Resolves when every commit so far is durable.
  function whenDurable() {
    const all = pending;
    pending = [];
    return Promise.all(all);
  }

  return { open: open, recordsJson: recordsJson, commit: commit, whenDurable: whenDurable };
})();
