// The page's channel under WebKitGTK: a script run at the start of every
// load, before the page's own, that gives the page the window.chrome.webview
// it has under WebView2, carried by WebKit's script message handler.
// Shared by the helper program and the page's tests in WebKit.
#pragma once

// The script message handler the bridge posts to.
#define WEBVIEW_BRIDGE_HANDLER "vmo"
// The body of a function with the argument text that hands text to the page.
#define WEBVIEW_BRIDGE_DELIVER "window.__vmo_deliver(text);"

// window.chrome.webview as the page knows it: postMessage of a string, and
// "message" events whose data is the string. What the page posts that is
// not a string never leaves the page, as under WebView2.
static const char webview_bridge_script[] = R"js(
(function () {
  'use strict';
  var listeners = new EventTarget();
  var native = window.webkit.messageHandlers.vmo;
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: function (message) {
      if (typeof message === 'string') native.postMessage(message);
    },
    addEventListener: function (type, listener, options) {
      listeners.addEventListener(type, listener, options);
    },
    removeEventListener: function (type, listener, options) {
      listeners.removeEventListener(type, listener, options);
    },
  };
  Object.defineProperty(window, '__vmo_deliver', {
    value: function (text) {
      listeners.dispatchEvent(new MessageEvent('message', { data: text }));
    },
  });
})();
)js";
