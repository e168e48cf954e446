// The page's side of PageSaveTransfer.cpp: save files cross as bytes.
Module['saveTransfer'] = {
  // The save file's bytes, or null (the reason is on the console).
  exportSave: function (gameRunning) {
    if (Module['_mintpress_save_export'](gameRunning ? 1 : 0) !== 0) return null;
    const at = Module['_mintpress_save_bytes']();
    return HEAPU8.slice(at, at + Module['_mintpress_save_size']());
  },
  // The import's result code; the caller has ended the game.
  importSave: function (bytes) {
    const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    const at = _malloc(Math.max(data.length, 1));
    try {
      HEAPU8.set(data, at);
      return Module['_mintpress_save_import'](at, data.length);
    } finally {
      _free(at);
    }
  },
};
