// The page's side of the QA mode: window.mintpress.runScript(text) returns the JSON lines of a
// script as the native runner writes them. ?qa=1 only shows the mode's panel; ?device=NAME
// picks one of the packed device profiles (nothing else is taken).
(function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const device = params.get('device') || '';
  let resolveReady;
  const ready = new Promise((resolve) => { resolveReady = resolve; });

  window.Module = {
    onRuntimeInitialized: function () { resolveReady(); },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };

  function runScript(text, profile) {
    const M = window.Module;
    const out = M.ccall('mintpress_run_script', 'number', ['string', 'string'],
                        [String(text), profile === undefined ? device : String(profile)]);
    try {
      return M.UTF8ToString(out);
    } finally {
      M._free(out);
    }
  }

  window.mintpress = { ready: ready, runScript: runScript };

  ready.then(function () {
    const status = document.getElementById('status');
    if (params.get('qa') !== '1') {
      status.textContent = 'Mintpress is loaded. Open this page with ?qa=1 for the QA mode.';
      return;
    }
    status.textContent = 'QA mode' + (device ? ' (device ' + device + ')' : '');
    document.getElementById('qa').style.display = 'block';
    document.getElementById('run').addEventListener('click', function () {
      document.getElementById('lines').textContent =
          runScript(document.getElementById('script').value);
    });
  });
})();
