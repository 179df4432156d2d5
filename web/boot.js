// The page's part of the game's start, run before main: the persistent folder (saves and
// settings, under the XDG folders the game reads) lives in the browser's IndexedDB, mounted and
// read back before the game boots; the text renderer opens the font the page carries.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  var store = '/persistent';
  ENV['XDG_DATA_HOME'] = store + '/data';
  ENV['XDG_CONFIG_HOME'] = store + '/config';
  ENV['NOLT_FONT'] = '/fonts/game.ttf';
  FS.mkdirTree(store);
  FS.mount(IDBFS, {}, store);
  addRunDependency('persistent-folder');
  FS.syncfs(true, function (error) {
    if (error) {
      err('The saves could not be read from the browser\'s storage (' + (error.message || error) +
          '); the game starts without them');
    }
    removeRunDependency('persistent-folder');
  });
});
