# cpack: a Debian package of both programs, their manual page and the docs
# on Linux; a .zip of the two .exe files, README, the user's guide and
# LICENSE in a Windows build. Both hold stripped programs.
set(CPACK_PACKAGE_NAME colreformat)
set(CPACK_PACKAGE_VENDOR "colreformat authors")
set(CPACK_PACKAGE_CONTACT "colreformat authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reformat raw yearly measurement files into column files for spreadsheets")
set(CPACK_PACKAGE_DESCRIPTION
    "colreformat and colreformat-mac ask a short dialogue and turn a raw measurement file of yearly series into a column text file for a spreadsheet, with an optional common-period file and a bar file for a stacked plot.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME colreformat-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "colreformat authors")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  # dpkg-shlibdeps names the libraries the programs link, libedit2 among them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
