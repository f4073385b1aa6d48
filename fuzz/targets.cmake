# The fuzz targets: each NAME has its body in fuzz/NAME.cpp (the function
# rizuda_fuzz_NAME), its seeds in fuzz/corpus/NAME/, optionally a dictionary
# fuzz/dict/NAME.dict, and needs the libraries listed in RIZUDA_FUZZ_LIBS_NAME and
# the sources (from the repository root) in RIZUDA_FUZZ_SOURCES_NAME: a target that
# needs one file of a large library takes just that file, instrumented with the body.
# Read by fuzz/CMakeLists.txt (libFuzzer executables) and tests/regressions
# (replay of seeds and reproducers in the ordinary builds).
set(RIZUDA_FUZZ_TARGETS)

# rizuda_fuzz_declare(NAME [LIBS lib ...] [SOURCES file ...]): a target joins only
# once its libraries and files exist.
macro(rizuda_fuzz_declare name)
  cmake_parse_arguments(RFD "" "" "LIBS;SOURCES" ${ARGN})
  set(rfd_ready TRUE)
  foreach(rfd_lib ${RFD_LIBS})
    if(NOT TARGET ${rfd_lib})
      set(rfd_ready FALSE)
    endif()
  endforeach()
  set(rfd_sources)
  foreach(rfd_source ${RFD_SOURCES})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${rfd_source})
      set(rfd_ready FALSE)
    endif()
    list(APPEND rfd_sources ${PROJECT_SOURCE_DIR}/${rfd_source})
  endforeach()
  if(rfd_ready)
    list(APPEND RIZUDA_FUZZ_TARGETS ${name})
    set(RIZUDA_FUZZ_LIBS_${name} ${RFD_LIBS})
    set(RIZUDA_FUZZ_SOURCES_${name} ${rfd_sources})
  endif()
endmacro()

rizuda_fuzz_declare(url_round_trip LIBS rizuda_url)
rizuda_fuzz_declare(command_line SOURCES app/command_line.cpp)
rizuda_fuzz_declare(entity_table LIBS rizuda_xml)

# The writer joins the XML targets once its files are in the library.
file(GLOB rizuda_fuzz_writer_sources ${PROJECT_SOURCE_DIR}/xml/write_*.cpp)
if(rizuda_fuzz_writer_sources)
  rizuda_fuzz_declare(xml_parse LIBS rizuda_xml)
  set(RIZUDA_FUZZ_DEFINES_xml_parse RIZUDA_FUZZ_WRITER)
  rizuda_fuzz_declare(xml_round_trip LIBS rizuda_xml)
else()
  rizuda_fuzz_declare(xml_parse LIBS rizuda_xml)
endif()
