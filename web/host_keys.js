// The keyboard is shared with the host. The page keeps only the keys its
// focused control acts on; every other press and release goes to the host's
// window as if the page were not there (a "k" message), and the page does
// nothing else with it, so the host's transport keys and shortcuts keep
// working while the page has the keyboard.
(function () {
  'use strict';

  var vo = window.vo = window.vo || {};

  function key_set(keys) {
    var set = {};
    keys.forEach(function (key) { set[key] = true; });
    return set;
  }

  var KNOB_KEYS = key_set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
    'Home', 'End', 'Delete', 'Backspace', 'Enter']);
  var LIST_KEYS = key_set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
    'Home', 'End', ' ', 'Enter']);
  var PRESS_KEYS = key_set([' ', 'Enter']);
  var LINK_KEYS = key_set(['Enter']);
  // 'Dead' and 'Process' are characters on their way: an accent or an
  // input method's composition.
  var FIELD_KEYS = key_set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End',
    'Delete', 'Backspace', 'Enter', 'Escape', 'Dead', 'Process']);

  function keys_of(target) {
    if (!(target instanceof Element)) return null;
    if (target instanceof HTMLInputElement) return FIELD_KEYS;
    if (target instanceof HTMLSelectElement) return LIST_KEYS;
    if (target instanceof HTMLButtonElement) return PRESS_KEYS;
    if (target instanceof HTMLAnchorElement && target.href) return LINK_KEYS;
    var role = target.getAttribute('role');
    if (role === 'slider') return KNOB_KEYS;
    if (role === 'switch') return PRESS_KEYS;
    return null;
  }

  // Whether the control the key goes to acts on it. Anything held with Ctrl,
  // Alt or Meta is the host's, except a character typed with AltGr (which
  // some systems report as Ctrl and Alt) into the value field.
  vo.page_keeps_key = function (event) {
    var target = event.target;
    var is_field = target instanceof HTMLInputElement;
    if (event.isComposing) return true;
    if (is_field && event.key.length === 1 && event.getModifierState('AltGraph')) return true;
    if (event.ctrlKey || event.altKey || event.metaKey) return false;
    if (event.key === 'Tab') return true;
    if (is_field && event.key.length === 1) return true;
    if (event.key === 'Escape' && target instanceof Element && target.closest('[role=dialog]')) return true;
    var keys = keys_of(target);
    return !!keys && keys[event.key] === true;
  };

  vo.host_keys_attach = function (win) {
    // The presses reported and not yet released, by physical key, so that
    // each gets its release however focus moves in between.
    var held = {};

    function key_id(event) {
      return event.code || '#' + event.keyCode;
    }

    function report(phase, event) {
      vo.post(vo.key_message(phase, event.keyCode, vo.key_modifiers(event), event.code));
    }

    // Capturing, so that the page's own controls never see the host's keys.
    win.addEventListener('keydown', function (event) {
      if (vo.page_keeps_key(event)) return;
      event.preventDefault();
      event.stopPropagation();
      held[key_id(event)] = { keyCode: event.keyCode, code: event.code };
      report('d', event);
    }, true);

    win.addEventListener('keyup', function (event) {
      var id = key_id(event);
      if (!held[id]) return;
      delete held[id];
      event.preventDefault();
      event.stopPropagation();
      report('u', event);
    }, true);

    // Released where the page cannot see it: the host would keep the key
    // down for ever.
    win.addEventListener('blur', function () {
      Object.keys(held).forEach(function (id) {
        var key = held[id];
        delete held[id];
        vo.post(vo.key_message('u', key.keyCode, 0, key.code));
      });
    });
  };
})();
