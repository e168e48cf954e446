// The player's page's platform parts that draw nothing: the browser's online state is the
// device's reachability, vibration goes to navigator.vibrate, the app closed by the game shows
// a closed screen that starts it again, and the settings' save export and import
// (window.mintpress.exportSave() and importSave(bytes), with buttons of their own).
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

  function saveButtons() {
    const bar = document.createElement('div');
    bar.id = 'save-transfer';
    bar.style.cssText = 'position:fixed;right:8px;bottom:8px;display:flex;gap:8px;z-index:5';
    const exportButton = document.createElement('button');
    exportButton.id = 'export-save';
    exportButton.textContent = 'Export save';
    exportButton.addEventListener('click', function () {
      const bytes = exportSave();
      if (!bytes) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = 'mintpress.sav';
      link.click();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
    });
    const picker = document.createElement('input');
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
    const importButton = document.createElement('button');
    importButton.id = 'import-save';
    importButton.textContent = 'Import save';
    importButton.addEventListener('click', function () { picker.click(); });
    bar.append(exportButton, importButton, picker);
    document.body.append(bar);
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
    saveButtons();
    window.mintpress.exportSave = exportSave;
    window.mintpress.importSave = importSave;
  }

  return { started: started };
})();
