// The player's page's platform parts that draw nothing: the browser's online state is the
// device's reachability, vibration goes to navigator.vibrate, the app closed by the game shows
// a closed screen that starts it again, and the settings' save export and import
// (window.mintpress.exportSave() and importSave(bytes), offered as entries of the game's
// settings panel).
window.mintpressPlatform = (function () {
  'use strict';
  let device = '';
  let closing = false;

  function M() { return window.Module; }

  function state() { return window.mintpress.playState(); }

  function overlay() {
    let screen = document.getElementById('closed');
    if (screen) return screen;
    screen = document.createElement('div');
    screen.id = 'closed';
    screen.style.cssText = 'display:none;position:fixed;inset:0;background:#1d2330;color:#eef;' +
        'flex-direction:column;align-items:center;justify-content:center;gap:16px;z-index:10';
    const text = document.createElement('p');
    text.textContent = 'The game has closed.';
    const again = document.createElement('button');
    again.id = 'start-again';
    again.textContent = 'Start again';
    again.addEventListener('click', function () { startAgain(); });
    screen.append(text, again);
    document.body.append(screen);
    return screen;
  }

  // The settings panel's "Export save" and "Import save" entries (drawn by the game). A file
  // picker opens only inside a user gesture, and a finger's press becomes one when it lifts, so
  // the entry runs after the pointer event that gives the page that right.
  let pendingEntry = null;

  function downloadSave() {
    const bytes = exportSave();
    if (!bytes) {
      window.alert('The save was not exported (the reason is on the console).');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = 'mintpress.sav';
    link.click();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }

  function filePicker() {
    let picker = document.getElementById('import-file');
    if (picker) return picker;
    picker = document.createElement('input');
    picker.type = 'file';
    picker.id = 'import-file';
    picker.style.display = 'none';
    picker.addEventListener('change', async function () {
      const file = picker.files[0];
      picker.value = '';
      if (!file) return;
      const code = await importSave(new Uint8Array(await file.arrayBuffer()));
      window.mintpress.lastImport = code;
      if (code !== 0) window.alert('The save was not imported (code ' + code + ').');
    });
    document.body.append(picker);
    return picker;
  }

  // Called by the game (WebMain.cpp): 0 export, 1 import.
  function settingsEntry(which) {
    pendingEntry = which === 0 ? downloadSave : function () { filePicker().click(); };
  }

  // Called by page.js after each pointer event it gave the game.
  function afterPointer() {
    if (!pendingEntry) return;
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    const run = pendingEntry;
    pendingEntry = null;
    run();
  }

  // Each run has a device of its own: it starts with the browser's online state.
  function begin() {
    if (M().ccall('mintpress_play_start', 'number', ['string'], [device]) !== 0) {
      window.mintpress.state = 'failed';
      return false;
    }
    M()._mintpress_page_set_online(navigator.onLine ? 1 : 0);
    overlay().style.display = 'none';
    window.mintpress.state = 'playing';
    return true;
  }

  async function close() {
    closing = true;
    M()._mintpress_play_stop();
    await M().idbPrefs.whenDurable();
    window.mintpress.state = 'closed';
    overlay().style.display = 'flex';
    closing = false;
  }

  function startAgain() {
    if (window.mintpress.state === 'closed') begin();
  }

  function exportSave() {
    const s = state();
    return M().saveTransfer.exportSave(s.running && !s.closed);
  }

  // The import's result code (the vaultkeep tool's); whatever it is, the game runs again after
  // it, on the imported save when it loaded.
  async function importSave(bytes) {
    const s = window.mintpress.state;
    if (s !== 'playing' && s !== 'closed') throw new Error('the game is not open in this tab');
    M()._mintpress_play_stop();
    await M().idbPrefs.whenDurable();
    const code = M().saveTransfer.importSave(bytes);
    await M().idbPrefs.whenDurable();
    begin();
    return code;
  }

  // Called by page.js once the player's game runs in this tab.
  function started(profile) {
    device = profile;
    M()._mintpress_page_use_vibration();
    M()._mintpress_page_set_online(navigator.onLine ? 1 : 0);
    // The events only change the state; the watchdog reads it at its own checks.
    window.addEventListener('online', function () { M()._mintpress_page_set_online(1); });
    window.addEventListener('offline', function () { M()._mintpress_page_set_online(0); });
    setInterval(function () {
      if (!closing && window.mintpress.state === 'playing' && state().closed) close();
    }, 200);
    filePicker();
    window.mintpress.exportSave = exportSave;
    window.mintpress.importSave = importSave;
  }

  return { started: started, settingsEntry: settingsEntry, afterPointer: afterPointer };
})();
