# The help file: our own pages compiled with chmcmd into the file that
# korhelp opens, placed in the installed system folder (build/bin/system),
# from which korcad seeds every new system folder.
find_program(KOR_CHMCMD NAMES chmcmd chmcmd-3.2.2)
set(kor_help_source ${CMAKE_CURRENT_LIST_DIR})
set(kor_help_work ${CMAKE_CURRENT_BINARY_DIR}/help)
set(kor_help_file "${CMAKE_BINARY_DIR}/bin/system/澜图维室内覆盖设计软件使用问答.chm")
if(KOR_CHMCMD)
  file(GLOB kor_help_pages CONFIGURE_DEPENDS ${kor_help_source}/*.html ${kor_help_source}/*.hhc
       ${kor_help_source}/*.hhp)
  file(MAKE_DIRECTORY ${kor_help_work})
  add_custom_command(OUTPUT ${kor_help_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/system
    COMMAND ${CMAKE_COMMAND} -E copy ${kor_help_pages} ${kor_help_work}
    COMMAND ${KOR_CHMCMD} --no-html-scan --verbosity 0 korhelp.hhp
    COMMAND ${CMAKE_COMMAND} -E copy ${kor_help_work}/korhelp.chm ${kor_help_file}
    WORKING_DIRECTORY ${kor_help_work}
    DEPENDS ${kor_help_pages}
    COMMENT "Compiling the help file")
  add_custom_target(KorHelp ALL DEPENDS ${kor_help_file})
else()
  message(STATUS "chmcmd not found (Debian package fp-utils): the help file is not built")
endif()
