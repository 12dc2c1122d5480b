// The text messages between this page and the plug-in. Values travel as the
// bit pattern of a 32-bit float in hexadecimal, so nothing is lost to decimal
// rounding on the way. Outside the plug-in (a plain browser) there is no
// channel: posts go nowhere and nothing arrives.
(function () {
  'use strict';

  var vo = window.vo = window.vo || {};

  var scratch = new DataView(new ArrayBuffer(4));

  vo.float_to_bits = function (x) {
    scratch.setFloat32(0, x);
    return ('0000000' + scratch.getUint32(0).toString(16)).slice(-8);
  };

  vo.bits_to_float = function (hex) {
    scratch.setUint32(0, parseInt(hex, 16));
    return scratch.getFloat32(0);
  };

  // "b", "s" or "e" followed by the index and the value bits, e.g. "s 3 42c80000".
  vo.edit_message = function (tag, index, value) {
    return tag + ' ' + index.toString(16) + ' ' + vo.float_to_bits(value);
  };

  // A key the page leaves to the host: "k", the phase ("d" press, "u"
  // release), the browser's keyCode (the Windows virtual-key code in both
  // Chromium and WebKitGTK) and the modifier bits in hexadecimal, then the
  // physical key's code, which may be empty. E.g. "k d 53 2 KeyS" for Ctrl+S.
  vo.KEY_SHIFT = 0x1;
  vo.KEY_CTRL = 0x2;
  vo.KEY_ALT = 0x4;
  vo.KEY_META = 0x8;
  vo.KEY_REPEAT = 0x10;

  var OWN_MODIFIER = { Shift: vo.KEY_SHIFT, Control: vo.KEY_CTRL, Alt: vo.KEY_ALT, Meta: vo.KEY_META };

  // The modifiers held once the event is over: a modifier key's own press
  // holds it, its release does not (WebKitGTK reports a release with the
  // modifier still held, Chromium without).
  vo.key_modifiers = function (event) {
    var bits = (event.shiftKey ? vo.KEY_SHIFT : 0) | (event.ctrlKey ? vo.KEY_CTRL : 0) |
      (event.altKey ? vo.KEY_ALT : 0) | (event.metaKey ? vo.KEY_META : 0);
    var own = OWN_MODIFIER[event.key] || 0;
    bits = event.type === 'keyup' ? bits & ~own : bits | own;
    return bits | (event.repeat ? vo.KEY_REPEAT : 0);
  };

  vo.key_message = function (phase, key_code, modifiers, code) {
    return 'k ' + phase + ' ' + key_code.toString(16) + ' ' + modifiers.toString(16) + ' ' + (code || '');
  };

  // "s IIIIIIII VVVVVVVV" from the plug-in; null for anything malformed.
  var VALUE_MESSAGE = /^s ([0-9a-f]{8}) ([0-9a-f]{8})$/;

  vo.parse_value_message = function (text) {
    var m = VALUE_MESSAGE.exec(text);
    if (!m) return null;
    return { index: parseInt(m[1], 16), value: vo.bits_to_float(m[2]) };
  };

  function channel() {
    return window.chrome && window.chrome.webview ? window.chrome.webview : null;
  }

  vo.post = function (text) {
    var ch = channel();
    if (ch) ch.postMessage(String(text));
  };

  vo.listen = function (on_text) {
    var ch = channel();
    if (!ch) return;
    ch.addEventListener('message', function (event) {
      if (typeof event.data === 'string') on_text(event.data);
    });
  };
})();
