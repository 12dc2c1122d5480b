# The plug view, with this platform's half beside it (the host's window type
# and what drives the editor's idle work), for the module to link; on Linux
# also for the view's tests, built without the module.  The editor and the
# news store come with it; the editor hands the news handler the way to
# answer the page.
if(WIN32)
  set(vst3_view_platform win32)
else()
  set(vst3_view_platform linux)
endif()
add_library(vst3_view STATIC vst3_view.cpp ${vst3_view_platform}/vst3_view_timer.cpp)
target_include_directories(vst3_view PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${vst3_view_platform})
target_link_libraries(vst3_view PUBLIC editor news)
set_target_properties(vst3_view PROPERTIES POSITION_INDEPENDENT_CODE ON)
