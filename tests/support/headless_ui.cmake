# The headless UI of the dialog-logic tests (included by this folder's CMakeLists.txt).
find_package(Threads REQUIRED)
rizuda_add_library(rizuda_headless_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/headless_ui.cpp
  LIBS rizuda_platform Threads::Threads)
