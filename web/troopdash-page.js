// The page around the game: checks for WebGL 2, shows the loading bar, mounts the save folder
// from IndexedDB before main() and writes it back after every change, lets sound start at the
// first touch, passes the options of the address (?args=--level%205) and offers
// window.troopdash.dump() to tests and tools.
'use strict';

(function () {
  const SAVE_ROOT = '/save';            // IndexedDB mount; the game's data folder is inside it
  const SAVE_CHECK_MS = 250;            // how often the folder is looked at for changes
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const progress = document.getElementById('progress');
  const status = document.getElementById('status');
  const message = document.getElementById('message');

  function say(text) {
    loading.hidden = true;
    message.textContent = text;
    message.hidden = false;
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  // "--level 5 --seed 3" -> ["--level", "5", "--seed", "3"]; double quotes keep blanks.
  function argsFromAddress() {
    const text = new URLSearchParams(window.location.search).get('args') || '';
    const args = [];
    const re = /"([^"]*)"|(\S+)/g;
    let m;
    while ((m = re.exec(text))) args.push(m[1] !== undefined ? m[1] : m[2]);
    return args;
  }

  // --- the save folder ------------------------------------------------------------------------
  // The game commits its store to MEMFS files every frame it changes; IndexedDB gets them within
  // SAVE_CHECK_MS plus one write, and at once when the page is hidden or left.
  let syncing = false;
  let again = false;
  let synced = '';

  function saveSignature(FS) {
    const parts = [];
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const st = FS.stat(path);
        if (FS.isDir(st.mode)) walk(path);
        else parts.push(path + ':' + st.size + ':' + st.mtime.getTime());
      }
    };
    try {
      walk(SAVE_ROOT);
    } catch (e) {
      return synced;
    }
    return parts.join('|');
  }

  function syncSave(force) {
    const FS = Module.FS;
    if (!FS || !Module.tdSaveMounted) return;
    if (syncing) {
      again = again || force;
      return;
    }
    const signature = saveSignature(FS);
    if (!force && signature === synced) return;
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('troopdash: cannot write the save to IndexedDB:', err);
      else synced = signature;
      if (again) {
        again = false;
        syncSave(true);
      }
    });
  }

  function mountSave() {
    const FS = Module.FS;
    FS.mkdir(SAVE_ROOT);
    FS.mount(Module.IDBFS, {}, SAVE_ROOT);
    // The game's default data folder, $XDG_DATA_HOME/troopdash, is then inside the mount.
    Module.ENV.XDG_DATA_HOME = SAVE_ROOT;
    Module.addRunDependency('save');
    FS.syncfs(true, (err) => {
      // A save IndexedDB cannot give back is left where it is: the game starts from the
      // defaults in memory and never writes over it.
      if (err) {
        console.error('troopdash: cannot read the save from IndexedDB:', err);
      } else {
        Module.tdSaveMounted = true;
        synced = saveSignature(FS);
        setInterval(() => syncSave(false), SAVE_CHECK_MS);
      }
      Module.removeRunDependency('save');
    });
  }

  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') syncSave(true);
  });
  window.addEventListener('pagehide', () => syncSave(true));

  // --- sound ----------------------------------------------------------------------------------
  // Browsers start audio only from a gesture; touchend and click count where touchstart does not.
  function resumeAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  for (const type of ['pointerdown', 'touchend', 'click', 'keydown']) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  }

  // No page gesture (scroll, pinch, double-tap zoom, long-press menu) reaches the browser.
  for (const type of ['touchstart', 'touchmove', 'gesturestart', 'dblclick', 'contextmenu']) {
    canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });

  // --- start ----------------------------------------------------------------------------------
  if (!hasWebGL2()) {
    say('Troop Dash needs WebGL 2, which this browser does not offer. Please open the page in a current browser, or turn on hardware acceleration in its settings.');
    return;
  }

  const firstFrame = {};
  firstFrame.promise = new Promise((resolve) => (firstFrame.resolve = resolve));

  window.Module = {
    canvas: canvas,
    arguments: argsFromAddress(),
    preRun: [mountSave],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m) progress.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
      if (text) status.textContent = text.replace(/\s*\(.*\)$/, '').replace('...', '');
    },
    onFirstFrame: () => {
      progress.style.width = '100%';
      loading.hidden = true;
      window.troopdash.firstFrameMs = performance.now();
      firstFrame.resolve(window.troopdash.firstFrameMs);
    },
    onGameEnded: () => {
      syncSave(true);
      say('Troop Dash has stopped. Reload the page to play again.');
    },
    onAbort: (what) => say('Troop Dash stopped on an error: ' + what + '. Reload the page to play again.'),
  };

  window.troopdash = {
    // The scenario runner's dump line of the game as it is now, parsed.
    dump: () => {
      const text = Module.UTF8ToString(Module._troopdash_dump());
      return text ? JSON.parse(text) : null;
    },
    // Where an interface object is, in CSS pixels of the page: {x, y, width, height}, or null.
    rect: (path) => {
      const bytes = Module.lengthBytesUTF8(path) + 1;
      const at = Module._malloc(bytes);
      Module.stringToUTF8(path, at, bytes);
      const text = Module.UTF8ToString(Module._troopdash_rect(at));
      Module._free(at);
      if (!text) return null;
      const [x, y, w, h] = JSON.parse(text);
      const box = canvas.getBoundingClientRect();
      const sx = box.width / canvas.width, sy = box.height / canvas.height;
      return { x: box.left + x * sx, y: box.top + y * sy, width: w * sx, height: h * sy };
    },
    firstFrame: firstFrame.promise,
    firstFrameMs: null,
    // Writes the save to IndexedDB now; resolves when it is there.
    flushSave: () => new Promise((resolve) => {
      const wait = () => (syncing ? setTimeout(wait, 20) : resolve());
      syncSave(true);
      setTimeout(wait, 0);
    }),
  };

  const script = document.createElement('script');
  script.src = 'troopdash.js';
  script.async = true;
  script.onerror = () => say('Troop Dash could not be loaded. Check the connection and reload the page.');
  document.body.appendChild(script);
})();
