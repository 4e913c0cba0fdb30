# Runs CheckLayers.cmake on a small tree in WORK that holds allowed includes and three forbidden
# ones, and fails unless exactly those three are reported and the check fails.
#   cmake -DWORK=<folder> -P CheckLayersTest.cmake

file(REMOVE_RECURSE "${WORK}")
function(source path)
  string(JOIN "" text ${ARGN})
  file(WRITE "${WORK}/${path}" "${text}")
endfunction()

source(data/Dates.h "#pragma once\n#include \"data/Numbers.h\"\n#include <QString>\n")
source(platform/Grid.cpp "#include \"data/Dates.h\"\n#include \"ui_Grid.h\"\n")
source(ui/Dialogs.cpp "#include \"controls/XiButton.h\"\n  #  include \"members/MemberBook.h\"\n")
source(ui/TAskForm.ui "<ui><customwidgets><customwidget><header>controls/XiButton.h</header></customwidget>"
                      "<customwidget><header>shell/TMainForm.h</header></customwidget></customwidgets></ui>\n")
source(members/MemberBook.cpp "#include \"data/Records.h\"\n#include \"sales/SaleBook.h\"\n"
                              "#include \"members/TMemberForm.h\"\n")
source(members/TMemberForm.cpp "#include \"sales/TSaleForm.h\"\n#include \"ui/Dialogs.h\"\n")
source(sales/SaleBook.h "#pragma once\n#include \"members/MemberBook.h\"\n")
source(shell/program/main.cpp "#include \"shell/TMainForm.h\"\n#include \"members/TMemberForm.h\"\n")

execute_process(COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake "${WORK}"
                        data platform controls ui members,sales shell
                RESULT_VARIABLE result ERROR_VARIABLE output)
set(expected
    "ui/Dialogs.cpp: includes members/MemberBook.h, of a higher layer than ui/"
    "ui/TAskForm.ui: includes shell/TMainForm.h, of a higher layer than ui/"
    "members/MemberBook.cpp: includes members/TMemberForm.h, a window, in a bookkeeping file")
string(REGEX MATCHALL "[^\n]*: includes [^\n]*" reported "${output}")
list(SORT reported)
list(SORT expected)
if(result EQUAL 0 OR NOT reported STREQUAL expected)
  message(FATAL_ERROR "exit ${result}, reported:\n${output}")
endif()
