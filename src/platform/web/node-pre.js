// troopdash-node runs as the desktop program does: with the real environment (HOME and
// XDG_DATA_HOME for the data folder, SDL's variables), not emscripten's made-up one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() { Object.assign(ENV, process.env); });
