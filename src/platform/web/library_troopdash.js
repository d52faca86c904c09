// JS library functions of the browser build that replace emscripten's own.
mergeInto(LibraryManager.library, {
  // The canvas's pixels follow the device's ratio, capped at 2: text stays sharp on phones, and
  // a 3x screen does not cost 2.25 times the fill of a 2x one for a difference no one sees.
  // SDL's audio, which asks this when its window opens, needs the two helpers kept: it resumes
  // its audio context on a gesture, and calls its mixing callback from JS.
  emscripten_get_device_pixel_ratio__deps: ['$autoResumeAudioContext', '$dynCall'],
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },
});
