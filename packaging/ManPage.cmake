# Makes one program's manual pages: the English one by help2man from the program's --help, and,
# when the program has one under man/ja, the Japanese one from its source there. Both pages get
# the same SYNOPSIS, made here from the --help's usage lines ("Usage: ..." and each "  or:  ..."
# after it), with the options in bold and the names that stand for values in italics; help2man's
# own would set the options in italics too.
#
#   cmake -DPROGRAM=path -DSUMMARY=text -DVERSION=x.y.z -DHELP2MAN=path -DGZIP=path
#         -DOUT=page.1 [-DJA_SOURCE=man/ja/name.1 -DJA_OUT=ja/page.1] -P ManPage.cmake
#
# Writes OUT.gz and JA_OUT.gz. The Japanese source names the synopsis @SYNOPSIS@, the version
# @VERSION@ and the page's month @DATE@ (from SOURCE_DATE_EPOCH when it is set, as help2man's).
cmake_minimum_required(VERSION 3.25)

# The English help, whatever the locale of the build (help2man runs the program in C.UTF-8 too).
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=C.UTF-8 ${PROGRAM} --help
                OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()
string(REGEX MATCH "Usage: [^\n]*(\n +or: +[^\n]*)*" usage "${help}")
if(usage STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help has no Usage line")
endif()
string(REGEX REPLACE "^Usage: +" "" usage "${usage}")
string(REGEX REPLACE "\n +or: +" "\n" usage "${usage}")
string(APPEND usage "\n")

# One form: ".B program" and its arguments, options bold (-x, --long), value names italic
# (OUTPUT, YYYY-MM-DD, TEXT...), brackets, bars and dots as they stand.
function(synopsis_form form out)
  string(REGEX MATCH "^[^ ]+" program "${form}")
  string(LENGTH "${program}" length)
  string(SUBSTRING "${form}" ${length} -1 args)
  string(STRIP "${args}" args)
  string(REGEX REPLACE "(^|[][ |])(--?[a-zA-Z][-a-zA-Z0-9]*)" "\\1\\\\fB\\2\\\\fR" args "${args}")
  string(REGEX REPLACE "(^|[][ |])([A-Z][A-Z0-9_]*(-[A-Z0-9_]+)*)" "\\1\\\\fI\\2\\\\fR" args "${args}")
  string(REPLACE "-" "\\-" args "${args}")
  string(REPLACE "-" "\\-" program "${program}")
  # "\&" before a line's "[": help2man would take a line in brackets for a section's name.
  string(REGEX REPLACE "^\\[" "\\\\&[" args "${args}")
  set(${out} ".B ${program}\n${args}\n" PARENT_SCOPE)
endfunction()

set(synopsis "")
while(NOT usage STREQUAL "")
  string(FIND "${usage}" "\n" end)
  string(SUBSTRING "${usage}" 0 ${end} form)
  math(EXPR next "${end} + 1")
  string(SUBSTRING "${usage}" ${next} -1 usage)
  synopsis_form("${form}" lines)
  if(NOT synopsis STREQUAL "")
    string(APPEND synopsis ".br\n")
  endif()
  string(APPEND synopsis "${lines}")
endwhile()

# help2man takes a [SYNOPSIS] of an included file in place of its own.
file(WRITE ${OUT}.h2m "[SYNOPSIS]\n${synopsis}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 --name=${SUMMARY} --locale=C.UTF-8 --version-string=${VERSION}
          --include=${OUT}.h2m --output=${OUT} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
execute_process(COMMAND ${GZIP} -9nf ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${OUT}")
endif()

if(JA_SOURCE)
  file(READ ${JA_SOURCE} page)
  string(TIMESTAMP year "%Y")
  string(TIMESTAMP month "%m")
  string(REGEX REPLACE "^0" "" month "${month}")
  string(STRIP "${synopsis}" synopsis)
  string(REPLACE "@SYNOPSIS@" "${synopsis}" page "${page}")
  string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
  string(REPLACE "@DATE@" "${year}年${month}月" page "${page}")
  get_filename_component(ja_dir ${JA_OUT} DIRECTORY)
  file(MAKE_DIRECTORY ${ja_dir})
  file(WRITE ${JA_OUT} "${page}")
  execute_process(COMMAND ${GZIP} -9nf ${JA_OUT} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${JA_OUT}")
  endif()
endif()
