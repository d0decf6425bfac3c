# Writes the page's style and script as C++ string constants:
#   cmake -DOUT=page_assets.h -DSTYLE=page.css -DSCRIPT=page.js -P embed_assets.cmake
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)
foreach(text style script)
  string(FIND "${${text}}" ")vzpage\"" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${text} holds the raw string's closing delimiter")
  endif()
endforeach()
file(WRITE ${OUT}.tmp
  "// Generated from page.css and page.js; do not edit.\n#pragma once\n\nnamespace vz {\n\n"
  "inline constexpr char kPageStyle[] = R\"vzpage(${style})vzpage\";\n\n"
  "inline constexpr char kPageScript[] = R\"vzpage(${script})vzpage\";\n\n"
  "}  // namespace vz\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
