# The editor on Linux: the host side, linked into the LV2 module, needs only
# the C library; the helper program that shows the page has GTK and WebKitGTK
# and travels in the LV2 bundle beside the module.
set(VMO_EDITOR_HELPER_NAME ${VMO_LV2_NAME}-editor CACHE INTERNAL "the editor's helper program")

target_sources(editor PRIVATE
  x11/editor_commands.cpp
  x11/editor_create.cpp
  x11/editor_scale.cpp
  x11/editor_transport.cpp
  x11/helper_process.cpp
  x11/temp_folder.cpp
)
target_include_directories(editor PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/x11)
target_compile_definitions(editor PRIVATE VMO_EDITOR_HELPER_NAME="${VMO_EDITOR_HELPER_NAME}")

find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 x11)
# The reader of the page's key reports stands alone, for the tests and the
# fuzzer; it needs X's key names, not its library.
add_library(key_report STATIC x11/key_report.cpp)
target_include_directories(key_report PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/x11)
add_executable(editor_helper
  x11/editor_helper.cpp
  x11/helper_keyboard.cpp
  x11/host_keys.cpp
  x11/host_window.cpp
  x11/page_focus.cpp
  x11/temp_folder.cpp)
target_link_libraries(editor_helper PRIVATE key_report PkgConfig::WEBKITGTK)
# The calls that 4.1 marks as deprecated are still the ones it has.
target_compile_options(editor_helper PRIVATE -Wno-deprecated-declarations)
# GTK and WebKit keep memory to the end by design: the sanitizers would only
# report them, so the helper is built without them.
if(VMO_SANITIZE OR VMO_TSAN)
  target_compile_options(editor_helper PRIVATE -fno-sanitize=all)
  target_compile_options(key_report PRIVATE -fno-sanitize=all)
  target_link_options(editor_helper PRIVATE -fno-sanitize=all)
endif()
set_target_properties(editor_helper PROPERTIES
  OUTPUT_NAME ${VMO_EDITOR_HELPER_NAME}
  RUNTIME_OUTPUT_DIRECTORY ${VMO_LV2_BUNDLE})
