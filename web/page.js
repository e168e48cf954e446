// The page's side. QA mode: window.mintpress.runScript(text) returns the JSON lines of a script
// as the native runner writes them; ?qa=1 only shows the mode's panel. Without it the page
// runs the player's game: its preferences in IndexedDB, one tab at a time (a second tab is
// told the game is open elsewhere), paused while the page is hidden. ?device=NAME picks one
// of the packed device profiles (nothing else is taken). The game is drawn on the canvas
// with id "game", which fills the viewport, and played with its primary pointer (mouse,
// touch or pen).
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

  // Pointer positions go to the game in the canvas's own pixels.
  function followPointer() {
    const canvas = document.getElementById('game');
    const kinds = { pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 2 };
    function send(event) {
      if (!event.isPrimary) return;
      if (event.type === 'pointerdown' && event.button !== 0) return;
      const box = canvas.getBoundingClientRect();
      const x = (event.clientX - box.left) * canvas.width / Math.max(box.width, 1);
      const y = (event.clientY - box.top) * canvas.height / Math.max(box.height, 1);
      if (event.type === 'pointerdown') canvas.setPointerCapture(event.pointerId);
      window.Module._mintpress_play_pointer(kinds[event.type], x, y);
      window.mintpressPlatform.afterPointer();
      event.preventDefault();
    }
    for (const type of Object.keys(kinds)) canvas.addEventListener(type, send);
    canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  }

  // The developer keys of the desktop window, in GameScreen::Key's order: overlay, network,
  // ad fill, faster, slower, sound, pause.
  function followKeys() {
    const keys = { F1: 0, n: 1, a: 2, '+': 3, '=': 3, '-': 4, m: 5, p: 6 };
    window.addEventListener('keydown', function (event) {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const key = keys[event.key.length === 1 ? event.key.toLowerCase() : event.key];
      if (key === undefined || (event.repeat && key !== 3 && key !== 4)) return;
      window.Module._mintpress_play_key(key);
      event.preventDefault();
    });
  }

  // For the page's benchmark: each played frame's start, the milliseconds inside the game's
  // step (its drawing included) and inside its drawing alone (the newest 1200 frames); and a
  // performance mark when the game's first frame is drawn.
  const frameLog = [];
  let firstDrawn = false;

  function runFrames() {
    const M = window.Module;
    let last = performance.now();
    function frame(now) {
      // A long gap (the tab in the background) is not played as one frame.
      const seconds = Math.min(Math.max(now - last, 0) / 1000, 0.25);
      last = now;
      if (document.visibilityState !== 'hidden') {
        const start = performance.now();
        M._mintpress_play_step(seconds);
        const spent = performance.now() - start;
        const paint = M._mintpress_play_paint_ms();
        if (paint >= 0 && !firstDrawn) {
          firstDrawn = true;
          performance.mark('mintpress-first-frame');
        }
        frameLog.push([now, spent, Math.max(paint, 0)]);
        if (frameLog.length > 1200) frameLog.shift();
      }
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
      document.body.classList.add('playing');
      window.mintpress.state = 'playing';
      window.mintpressPlatform.started(device);
      followVisibility();
      followPointer();
      followKeys();
      runFrames();
      // Held while the page lives.
      await new Promise(function () {});
    });
  }

  window.mintpress = {
    ready: ready, runScript: runScript, playState: playState, state: 'loading',
    frames: function () { return frameLog.splice(0); },
  };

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
