# The editor on Windows: its own UI thread, the view window and the WebView2
# control, reached through a loader beside the module or the installed runtime.
target_sources(editor PRIVATE
  win32/browser_exit_watch.cpp
  win32/editor_channel.cpp
  win32/editor_commands.cpp
  win32/editor_create.cpp
  win32/editor_relay.cpp
  win32/editor_scale.cpp
  win32/editor_thread.cpp
  win32/editor_transport.cpp
  win32/editor_ui_command.cpp
  win32/editor_window.cpp
  win32/external_link.cpp
  win32/host_keys.cpp
  win32/module_instance.cpp
  win32/user_data_folder.cpp
  win32/webview2_control.cpp
  win32/webview2_environment_options.cpp
  win32/webview2_handler.cpp
  win32/webview2_loader.cpp
  win32/webview2_runtime.cpp
  win32/webview2_runtime_search.cpp
)
target_include_directories(editor PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/win32)
# Only Windows system libraries: windows, screen density, COM task memory, the
# shell's delete, the registry (where the installed runtime is found).
target_link_libraries(editor PUBLIC user32 gdi32 ole32 shell32 uuid advapi32)
# The product's name marks our temporary folders.
target_link_libraries(editor PRIVATE product_identity)
