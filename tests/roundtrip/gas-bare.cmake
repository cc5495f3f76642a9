# doorstep-gas --build of a source that records no header fields (no
# ds_file lines): a TI-89 file named after the source, in the folder main.
#   cmake -DGAS=... -DPYTHON=... -DWORK=... -P gas-bare.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/tiny.s "\t.text\n\t.byte\t0,0xF3\n")
execute_process(COMMAND ${PYTHON} ${GAS} --build ${WORK}/tiny.s RESULT_VARIABLE status
                ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "doorstep-gas --build tiny.s: status ${status}\n${err}")
endif()
# The header written here byte by byte; the checksum adds the length word's
# bytes and the data's.
file(READ ${WORK}/tiny.89z got HEX)
string(CONCAT want "2a2a544938392a2a" "0100" "6d61696e00000000" "0000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000" "0100" "52000000"
       "74696e7900000000" "21" "00" "0000" "5c000000" "a55a" "00000000" "0002" "00f3" "f500")
if(NOT got STREQUAL want)
  message(FATAL_ERROR "the file of tiny.s:\n${got}\nexpected:\n${want}")
endif()
