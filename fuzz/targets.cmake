# The fuzz targets: each NAME has its body in fuzz/NAME.cpp (the function
# rizuda_fuzz_NAME), its seeds in fuzz/corpus/NAME/, optionally a dictionary
# fuzz/dict/NAME.dict, and needs the libraries listed in RIZUDA_FUZZ_LIBS_NAME.
# Read by fuzz/CMakeLists.txt (libFuzzer executables) and tests/regressions
# (replay of seeds and reproducers in the ordinary builds).
set(RIZUDA_FUZZ_TARGETS)

# rizuda_fuzz_declare(NAME LIBS lib ...): a target joins only once its libraries exist.
macro(rizuda_fuzz_declare name)
  cmake_parse_arguments(RFD "" "" "LIBS" ${ARGN})
  set(rfd_ready TRUE)
  foreach(rfd_lib ${RFD_LIBS})
    if(NOT TARGET ${rfd_lib})
      set(rfd_ready FALSE)
    endif()
  endforeach()
  if(rfd_ready)
    list(APPEND RIZUDA_FUZZ_TARGETS ${name})
    set(RIZUDA_FUZZ_LIBS_${name} ${RFD_LIBS})
  endif()
endmacro()

rizuda_fuzz_declare(url_round_trip LIBS rizuda_url)
