# SPDX-License-Identifier: MIT
# varok_configure_metainfo(OUTPUT HOMEPAGE SCREENSHOTS_URL): the AppStream metainfo of a build
# whose home page is HOMEPAGE and whose screenshots (docs/screenshots/, made by
# scripts/screenshots) are served from SCREENSHOTS_URL, empty for HOMEPAGE/screenshots.
# AppStream takes only absolute addresses for screenshots, so a build with neither names none:
# there is no home to show them from.
function(varok_configure_metainfo output homepage screenshots_url)
  set(VAROK_METAINFO_URL "")
  if(homepage)
    set(VAROK_METAINFO_URL "\n  <url type=\"homepage\">${homepage}</url>")
    if(NOT screenshots_url)
      string(REGEX REPLACE "/+$" "" screenshots_url "${homepage}")
      string(APPEND screenshots_url /screenshots)
    endif()
  endif()
  set(VAROK_METAINFO_SCREENSHOTS "")
  if(screenshots_url)
    string(REGEX REPLACE "/+$" "" base "${screenshots_url}")
    set(shots
      "main-window|Profiles, buttons and DPI stages of the mouse"
      "macro-editor|The macro editor with a recorded macro"
      "dpi-display|The on-screen display of a new DPI")
    string(APPEND VAROK_METAINFO_SCREENSHOTS "\n  <screenshots>")
    set(type " type=\"default\"")
    foreach(shot IN LISTS shots)
      string(REPLACE "|" ";" shot "${shot}")
      list(GET shot 0 name)
      list(GET shot 1 caption)
      string(APPEND VAROK_METAINFO_SCREENSHOTS
        "\n    <screenshot${type}>"
        "\n      <caption>${caption}</caption>"
        "\n      <image type=\"source\">${base}/${name}.png</image>"
        "\n    </screenshot>")
      set(type "")
    endforeach()
    string(APPEND VAROK_METAINFO_SCREENSHOTS "\n  </screenshots>")
  endif()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/org.varok.Varok.metainfo.xml.in ${output} @ONLY)
endfunction()
