# The directional antenna chooser's pictures, drawn at build time into the
# installed system folder's ICON folder (build/bin/system/ICON), from which
# korcad seeds every new system folder.
add_executable(makepictures ${CMAKE_CURRENT_LIST_DIR}/makepictures.cpp)
set_target_properties(makepictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(kor_picture_dir ${CMAKE_BINARY_DIR}/bin/system/ICON)
add_custom_command(OUTPUT ${kor_picture_dir}/tx1.bmp ${kor_picture_dir}/tx2.bmp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kor_picture_dir}
  COMMAND makepictures ${kor_picture_dir}
  DEPENDS makepictures
  COMMENT "Drawing the antenna chooser's pictures")
add_custom_target(ChooserPictures ALL DEPENDS ${kor_picture_dir}/tx1.bmp ${kor_picture_dir}/tx2.bmp)
