// The page's side. QA mode: window.mintpress.runScript(text) returns the JSON lines of a script
// as the native runner writes them; ?qa=1 only shows the mode's panel. Without it the page
// runs the player's game: its preferences in IndexedDB, one tab at a time (a second tab is
// told the game is open elsewhere), paused while the page is hidden. ?device=NAME picks one
// of the packed device profiles (nothing else is taken).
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

  function playState() {
    const M = window.Module;
    const out = M._mintpress_play_state();
    try {
      return JSON.parse(M.UTF8ToString(out));
    } finally {
      M._free(out);
    }
  }

  // Hidden is the app's pause; the commits the game makes on pause are durable before the page
  // says so (window.mintpress.saved resolves).
  function followVisibility() {
    document.addEventListener('visibilitychange', function () {
      const hidden = document.visibilityState === 'hidden';
      window.Module._mintpress_play_pause(hidden ? 1 : 0);
      if (hidden) window.mintpress.saved = window.Module.idbPrefs.whenDurable();
    });
  }

  function runFrames() {
    let last = performance.now();
    function frame(now) {
      // A long gap (the tab in the background) is not played as one frame.
      const seconds = Math.min(Math.max(now - last, 0) / 1000, 0.25);
      last = now;
      if (document.visibilityState !== 'hidden') window.Module._mintpress_play_step(seconds);
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
  }

  function play(status) {
    if (!navigator.locks) {
      status.textContent = 'This browser cannot keep the game to one tab.';
      return;
    }
    navigator.locks.request('mintpress-game', { ifAvailable: true }, async function (lock) {
      if (!lock) {
        status.textContent = 'The game is open in another tab.';
        window.mintpress.state = 'elsewhere';
        return;
      }
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
      await window.Module.idbPrefs.open('mintpress');
      if (window.Module.ccall('mintpress_play_start', 'number', ['string'], [device]) !== 0) {
        status.textContent = 'The game cannot start (see the console).';
        window.mintpress.state = 'failed';
        return;
      }
      status.textContent = 'Playing.';
      window.mintpress.state = 'playing';
      window.mintpressPlatform.started(device);
      followVisibility();
      runFrames();
      // Held while the page lives.
      await new Promise(function () {});
    });
  }

  window.mintpress = { ready: ready, runScript: runScript, playState: playState, state: 'loading' };

  ready.then(function () {
    const status = document.getElementById('status');
    if (params.get('qa') !== '1') {
      play(status);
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
