// The page's side of the browser game, run before the game starts:
//  - the save folder /save lives on the browser's IndexedDB storage; it is
//    read in before the game starts and copied back after every commit the
//    save store reports (korvalinSaveChanged), one copy at a time;
//  - one tab at a time plays a save: a second tab is refused;
//  - the canvas fills the window at the screen's own pixel density.
(function () {
  var page = window.korvalinPage || { status: function () {}, fail: function () {} };
  var syncing = false, again = false;

  function syncSaves() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.error('korvalin: cannot keep the saves in this browser: ' + error);
      else Module.korvalinSavesSynced = (Module.korvalinSavesSynced || 0) + 1;
      if (again) { again = false; syncSaves(); }
    });
  }
  Module.korvalinSaveChanged = syncSaves;
  Module.korvalinSaveSyncPending = function () { return syncing || again; };

  Module.korvalinCanvasWidth = function () { return Math.max(320, window.innerWidth | 0); };
  Module.korvalinCanvasHeight = function () { return Math.max(180, window.innerHeight | 0); };

  Module.korvalinTell = function (what, text) {
    if (what !== 'drawn') Module.korvalinState = what;
    if (what === 'drawn') {
      Module.korvalinFirstFrame = performance.now();  // since the page began to load
      page.status('');
    } else if (what === 'ended' && text === 'quit') {
      page.status('Korvalin has ended. Reload the page to play again.');
    } else if (what === 'failed') {
      page.fail(text);
    }
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    addRunDependency('korvalin-saves');
    var read = function () {
      FS.syncfs(true, function (error) {
        if (error) console.error('korvalin: cannot read the saves of this browser: ' + error);
        removeRunDependency('korvalin-saves');
      });
    };
    // The save is this tab's while the tab lives: a second tab waits for
    // nothing and says why (as a second desktop copy of the game does).
    var refuse = function () {
      Module.korvalinState = 'refused';
      page.fail('Korvalin is already open in another tab of this browser; close that one first ' +
                '(nothing was read or saved here).');
    };
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request('korvalin-save', { ifAvailable: true }, function (lock) {
        if (!lock) {
          refuse();
          return undefined;
        }
        read();
        return new Promise(function () {});  // held until the tab goes
      });
    } else if (typeof BroadcastChannel !== 'undefined') {
      // Without Web Locks (a page served over plain http to a phone is not a
      // secure context): the tabs of this page ask each other. A tab that
      // plays answers; one that hears an answer within a moment is refused.
      var channel = new BroadcastChannel('korvalin-save');
      var playing = false, answered = false;
      channel.onmessage = function (event) {
        if (event.data === 'who-plays' && playing) channel.postMessage('playing');
        if (event.data === 'playing') answered = true;
      };
      channel.postMessage('who-plays');
      setTimeout(function () {
        if (answered) { refuse(); return; }
        playing = true;
        read();
      }, 300);
    } else {
      read();
    }
  });
})();
