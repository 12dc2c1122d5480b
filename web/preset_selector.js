// The preset selector on the pedal: it shows the preset the controls are
// at, or the last one chosen marked as modified once a control has moved
// away from it. Choosing a preset moves each control that differs as if the
// user had set it, one change in its own gesture, so the host records,
// undoes and hears it like any other edit.
(function () {
  'use strict';

  var vo = window.vo = window.vo || {};

  vo.preset_apply = function (edits, preset) {
    for (var i = 0; i < vo.PRESET_CONTROLS; i++) vo.param_edit_jump(edits[i], preset.values[i]);
  };

  vo.preset_selector_attach = function (select, box, edits) {
    // Stands for the settings when they are no preset: never offered in the
    // list, only shown.
    var unnamed = document.createElement('option');
    unnamed.value = '';
    unnamed.hidden = true;
    select.appendChild(unnamed);
    vo.presets.forEach(function (preset) {
      var option = document.createElement('option');
      option.value = preset.id;
      option.textContent = preset.name;
      option.title = preset.description;
      select.appendChild(option);
    });

    var chosen = -1;
    var applying = false;

    function render() {
      if (applying) return;
      var values = edits.slice(0, vo.PRESET_CONTROLS).map(function (edit) { return edit.value; });
      var match = vo.preset_matching(values);
      if (match >= 0) chosen = match;
      var modified = match < 0 && chosen >= 0;
      if (match >= 0) {
        select.value = vo.presets[match].id;
      } else {
        unnamed.textContent = modified ? vo.presets[chosen].name + ' (modified)' : 'Custom';
        select.value = '';
      }
      select.title = match >= 0 ? vo.presets[match].description : '';
      box.classList.toggle('is-modified', modified);
    }
    for (var i = 0; i < vo.PRESET_CONTROLS; i++) edits[i].on_change.push(render);
    render();

    select.addEventListener('change', function () {
      var index = vo.presets.findIndex(function (preset) { return preset.id === select.value; });
      if (index < 0) return;
      applying = true;
      vo.preset_apply(edits, vo.presets[index]);
      applying = false;
      chosen = index;
      render();
    });
  };
})();
