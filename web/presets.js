// The factory presets as the page offers them: the plug-in's own table
// (engine/factory_presets.cpp), which the LV2 bundles and the VST3 preset
// files carry too. The native suite's page_param_table check fails when the
// two drift apart. Each sets Drive, Tone, Heat, Mix and Volume; none
// touches Bypass.
(function () {
  'use strict';

  var vo = window.vo = window.vo || {};

  vo.PRESET_CONTROLS = 5;

  vo.presets = [
    { id: 'clean-boost', name: 'Clean Boost', values: [0, 60, 30, 15, 69],
      description: 'About 5 dB louder, nearly all dry signal with a trace of edge: pushes what comes after it.' },
    { id: 'edge', name: 'Edge', values: [0, 55, 40, 45, 55],
      description: 'Light grit blended under the dry signal, as loud as it came in.' },
    { id: 'crunch', name: 'Crunch', values: [60, 55, 40, 100, 93],
      description: 'A full crunch at an ordinary track level, as loud as it came in.' },
    { id: 'warm-drive', name: 'Warm Drive', values: [70, 40, 70, 100, 96],
      description: 'Darker and thicker, with more Heat, as loud as it came in.' },
    { id: 'parallel-grit', name: 'Parallel Grit', values: [80, 50, 50, 40, 53],
      description: 'Heavy drive mixed with the dry signal, which keeps the attack; level-matched.' },
    { id: 'bright-lead', name: 'Bright Lead', values: [85, 80, 30, 100, 103],
      description: 'A bright, driven lead that stands about 3 dB above the input.' },
    { id: 'full-drive', name: 'Full Drive', values: [100, 35, 20, 80, 76],
      description: 'Drive all the way up, a little dry signal kept, as loud as it came in.' },
    { id: 'quiet-edge', name: 'Quiet Edge', values: [0, 50, 50, 100, 197],
      description: 'For an input trimmed to peaks near -45 dBFS: Drive at its least, the trim\'s level given back.' },
    { id: 'quiet-crunch', name: 'Quiet Crunch', values: [50, 55, 45, 100, 177],
      description: 'For an input trimmed to peaks near -45 dBFS: Drive halfway, the trim\'s level given back.' },
    { id: 'quiet-full-drive', name: 'Quiet Full Drive', values: [100, 40, 30, 100, 170],
      description: 'For an input trimmed to peaks near -45 dBFS: the fullest drive, the trim\'s level given back.' }
  ];

  // The index of the preset the five values are, or -1. The page holds
  // values as the plug-in's 32-bit floats, so equality is exact.
  vo.preset_matching = function (values) {
    for (var p = 0; p < vo.presets.length; p++) {
      var same = true;
      for (var i = 0; i < vo.PRESET_CONTROLS && same; i++) same = Math.fround(vo.presets[p].values[i]) === values[i];
      if (same) return p;
    }
    return -1;
  };
})();
