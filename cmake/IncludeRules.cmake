# Checks which folder of src/ may include which, from the include lines alone:
#   - the headless folders include no Qt Widgets header (platform/ keeps its
#     alert and file-panel answerers) and nothing of window/, app/ or widgets/;
#   - widgets/ includes only platform/, edition/ and itself;
#   - a folder includes only itself and folders of lower layers (the table
#     LAYERS below, from the ground up): no include runs back up;
#   - window/dialogs, window/choosers and window/listing never include
#     SKTWindowController.h nor a job folder's window (window/shop, mail,
#     print, media, site, page); in a job folder only the command files
#     include SKTWindowController.h; nothing below app/ includes app/;
#   - the headless folders do not even name a window class in a forward
#     declaration (a class of window/, app/ or widgets/, or any *WindowController
#     or *ViewController).
# Run as: cmake -DSRC=<src folder> -DQT_WIDGETS_DIR=<QtWidgets include folder> -P IncludeRules.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SRC}" OR NOT IS_DIRECTORY "${QT_WIDGETS_DIR}")
  message(FATAL_ERROR "usage: cmake -DSRC=... -DQT_WIDGETS_DIR=... -P IncludeRules.cmake")
endif()

# Every public Qt Widgets header name (QWidget, QDialog, ...).
file(GLOB _qtw_paths LIST_DIRECTORIES false RELATIVE "${QT_WIDGETS_DIR}" "${QT_WIDGETS_DIR}/Q*")
set(QT_WIDGET_HEADERS "")
foreach(p ${_qtw_paths})
  if(NOT p MATCHES "\\.")
    list(APPEND QT_WIDGET_HEADERS "${p}")
  endif()
endforeach()
list(LENGTH QT_WIDGET_HEADERS _n)
if(_n LESS 50 OR NOT "QWidget" IN_LIST QT_WIDGET_HEADERS)
  message(FATAL_ERROR "no Qt Widgets headers found in ${QT_WIDGETS_DIR}")
endif()

set(HEADLESS model pagefile htmlgen insertion site publish print edition platform media mail shop)

# The layers of src/, from the ground up; folders of one layer do not include each other.
# The shop, like the mail, sends its pages with what publishing writes beside
# them (the offline copies of their libraries and fonts).
set(LAYERS platform=1 edition=2 model=3 media=3 widgets=3 htmlgen=4 insertion=4 print=4
    pagefile=5 canvas=5 inspector=5 site=6 publish=7 mail=8 shop=8 window=9 app=10)
foreach(pair IN LISTS LAYERS)
  string(REPLACE "=" ";" kv "${pair}")
  list(GET kv 0 folder)
  list(GET kv 1 layer)
  set(LAYER_${folder} ${layer})
endforeach()
set(WINDOW_JOBS "shop|mail|print|media|site|page")
set(VIOLATIONS "")

# Appends to INCLUDES the include names of FILE.
function(includes_of file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(names "")
  foreach(l IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" name "${l}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(is_qt_widgets_header name out)
  set(r FALSE)
  if(name MATCHES "^QtWidgets(/|$)")
    set(r TRUE)
  elseif(name IN_LIST QT_WIDGET_HEADERS)
    set(r TRUE)
  endif()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE ALL_FILES RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")

# The classes that window/, app/ and widgets/ define.
set(WINDOW_CLASSES "")
foreach(rel IN LISTS ALL_FILES)
  if(rel MATCHES "^(window|app|widgets)/.*\\.h$")
    file(STRINGS "${SRC}/${rel}" lines REGEX "^(class|struct)[ \t]+[A-Za-z_0-9]+[ \t]*(final)?[ \t]*(:.*|{.*)?$")
    foreach(l IN LISTS lines)
      string(REGEX REPLACE "^(class|struct)[ \t]+([A-Za-z_0-9]+).*$" "\\2" name "${l}")
      list(APPEND WINDOW_CLASSES "${name}")
    endforeach()
  endif()
endforeach()
if(NOT "SKTWindowController" IN_LIST WINDOW_CLASSES)
  message(FATAL_ERROR "no window classes found under ${SRC}/window: check broken")
endif()
set(_platform_answerers_seen FALSE)
foreach(rel IN LISTS ALL_FILES)
  string(REGEX MATCH "^[^/]+" top "${rel}")
  if(top IN_LIST HEADLESS)
    file(STRINGS "${SRC}/${rel}" fwd REGEX "^[ \t]*(class|struct)[ \t]+[A-Za-z_0-9]+[ \t]*;")
    foreach(l IN LISTS fwd)
      string(REGEX REPLACE "^[ \t]*(class|struct)[ \t]+([A-Za-z_0-9]+).*$" "\\2" name "${l}")
      if(name IN_LIST WINDOW_CLASSES OR name MATCHES "(Window|View)Controller$")
        list(APPEND VIOLATIONS "${rel}: names the window class ${name}")
      endif()
    endforeach()
  endif()
  includes_of("${SRC}/${rel}" names)
  foreach(name IN LISTS names)
    if(top IN_LIST HEADLESS)
      is_qt_widgets_header("${name}" qtw)
      if(qtw)
        if(rel MATCHES "^platform/(Alert|FilePanel)[A-Za-z]*\\.(h|cpp)$")
          set(_platform_answerers_seen TRUE)
        else()
          list(APPEND VIOLATIONS "${rel}: Qt Widgets header <${name}> in a headless folder")
        endif()
      endif()
      if(name MATCHES "^(window|app|widgets)/")
        list(APPEND VIOLATIONS "${rel}: includes \"${name}\" from a higher folder")
      endif()
    endif()
    if(top STREQUAL "widgets" AND name MATCHES "/" AND NOT name MATCHES "^(platform|edition|widgets)/"
       AND NOT name MATCHES "^Qt[A-Za-z]*/")
      list(APPEND VIOLATIONS "${rel}: widgets/ includes \"${name}\"")
    endif()
    string(REGEX MATCH "^[^/]+" itop "${name}")
    if(name MATCHES "/" AND DEFINED LAYER_${top} AND DEFINED LAYER_${itop} AND NOT itop STREQUAL top
       AND NOT LAYER_${itop} LESS LAYER_${top})
      list(APPEND VIOLATIONS "${rel}: includes \"${name}\", which runs back up (${itop}/ is not below ${top}/)")
    endif()
    if(rel MATCHES "^window/(dialogs|choosers|listing)/" AND name STREQUAL "window/SKTWindowController.h")
      list(APPEND VIOLATIONS "${rel}: includes the document window's header")
    endif()
    if(rel MATCHES "^window/(${WINDOW_JOBS})/" AND NOT rel MATCHES "/([A-Za-z]+Commands|PhotoCollectionBuilder)\\.(h|cpp)$"
       AND name STREQUAL "window/SKTWindowController.h")
      list(APPEND VIOLATIONS "${rel}: a job's window includes the document window's header")
    endif()
    if(rel MATCHES "^window/(dialogs|choosers|listing)/" AND name MATCHES "^window/(${WINDOW_JOBS})/")
      list(APPEND VIOLATIONS "${rel}: a shared window includes \"${name}\" of one job")
    endif()
    if(NOT top STREQUAL "app" AND NOT rel STREQUAL "main.cpp" AND name MATCHES "^app/")
      list(APPEND VIOLATIONS "${rel}: includes \"${name}\" from app/")
    endif()
  endforeach()
endforeach()

# The answerers do include Qt Widgets: if they are not seen, the check itself is broken.
if(NOT _platform_answerers_seen)
  message(FATAL_ERROR "the alert and file-panel answerers were not seen including Qt Widgets headers: check broken")
endif()

if(VIOLATIONS)
  list(JOIN VIOLATIONS "\n  " text)
  message(FATAL_ERROR "include rules broken:\n  ${text}")
endif()
list(LENGTH ALL_FILES _files)
message(STATUS "include rules hold for ${_files} files")
