# Outside libraries, found once for the whole tree. Each becomes an imported target or a variable
# that libraries name in their EXTERNAL_* lists.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(Boost REQUIRED)
# OpenGL through GLVND (libOpenGL) with EGL contexts; only the GPU libraries link it.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
# The display layer reads the renderer strings of each X screen through GLX.
find_package(OpenGL REQUIRED COMPONENTS GLX)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS xrc aui html xml adv core base gl net)

# wxWidgets as an imported target so that only the libraries that name it see its flags.
add_library(mrv_wx INTERFACE)
target_include_directories(mrv_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(mrv_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(mrv_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(mrv_wx INTERFACE ${wxWidgets_LIBRARIES})

pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
# Qt 5 for Tessaplanar: its document model decodes image and mask files with QImage (Core, Gui);
# its renderer widget hosts the GPU layer's drawing in a native child window (Widgets).
find_package(Qt5 REQUIRED COMPONENTS Core Gui Widgets)
pkg_check_modules(QUAZIP REQUIRED IMPORTED_TARGET quazip)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xrandr xcb xcb-shm)
pkg_check_modules(AVAHI REQUIRED IMPORTED_TARGET avahi-client)
# LittleCMS 2: the display colour matching of the GPU-drawn widgets.
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
# The toolkit's own GTK, for the native dialogs wxWidgets runs with GTK's loop (ending them on a
# termination request).
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

# Pango and Cairo draw the text movies (fonts through fontconfig).
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo cairo fontconfig)

find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY freeimage REQUIRED)
add_library(mrv_freeimage INTERFACE)
target_include_directories(mrv_freeimage SYSTEM INTERFACE ${FREEIMAGE_INCLUDE_DIR})
target_link_libraries(mrv_freeimage INTERFACE ${FREEIMAGE_LIBRARY})

# ALSA sequencer for the MIDI platform layer.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)

# Audio input and output (PortAudio with its ALSA and JACK host APIs) and linear time code.
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
pkg_check_modules(LTC REQUIRED IMPORTED_TARGET ltc)

# oscpack (Debian liboscpack-dev) for OSC input: no pkg-config file, headers in /usr/include/oscpack.
find_path(OSCPACK_INCLUDE_DIR osc/OscReceivedElements.h PATH_SUFFIXES oscpack REQUIRED)
find_library(OSCPACK_LIBRARY oscpack REQUIRED)
add_library(mrv_oscpack INTERFACE)
target_include_directories(mrv_oscpack SYSTEM INTERFACE ${OSCPACK_INCLUDE_DIR})
target_link_libraries(mrv_oscpack INTERFACE ${OSCPACK_LIBRARY})

# FFmpeg (Debian 12: 5.1) for the movie players and the capture devices (libavdevice: its headers
# only; the capture loads it when it first starts, see Players' cameras).
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(AVDEVICE REQUIRED libavdevice)

# Outside packages with a rule about which libraries may use them (checked at the end of the
# configure, see cmake/MorvaneLibrary.cmake and docs/architecture.md). Tests, benchmarks and tools
# are not libraries and may link what they exercise. A new library that needs one of these joins
# its USERS here; packages without a rule may be named by any library in its EXTERNAL_* lists.
# The toolkit: its adapters (in Base), the application core and the UI. The libraries below reach it
# through the foundation's adapters (SysImage, StringService, ApplicationBase, ZelResourcesService).
morvane_package(wxWidgets TARGETS mrv_wx INCLUDES "wx/" USERS "^Base$" FROM_LAYER 5)
# OpenGL, EGL and GLX: the platform GL, shader and display layers and the GPU libraries.
file(GLOB MRV_GL_HEADER_FOLDERS LIST_DIRECTORIES true "${OPENGL_INCLUDE_DIR}/GL" "${OPENGL_INCLUDE_DIR}/EGL"
     "${OPENGL_INCLUDE_DIR}/GLES*")
morvane_package(OpenGL TARGETS OpenGL::OpenGL OpenGL::GL OpenGL::EGL OpenGL::GLX GLEW::GLEW GLEW::glew
    INCLUDES "GL/|EGL/|GLES" USERS "^PlatformGL$" "^PlatformCg$" "^PlatformISF$" "^PlatformDisplay$" "^PlatformFrameSharing$" "^GPU" "^TestingGPU$"
    GUARD_HEADERS_IN ${MRV_GL_HEADER_FOLDERS})
# Qt: the mapping program only.
morvane_package(Qt TARGETS Qt5::Core Qt5::Gui Qt5::Widgets Qt5::OpenGL Qt5::Xml Qt5::Network
    INCLUDES "Qt|Q[A-Z][a-z]" USERS "^TQ" "^Tessaplanar")
# FFmpeg: the movie players.
set(MRV_FFMPEG_HEADER_FOLDERS "")
foreach(dir ${FFMPEG_INCLUDE_DIRS} /usr/include/${CMAKE_LIBRARY_ARCHITECTURE} /usr/include)
    file(GLOB found LIST_DIRECTORIES true "${dir}/libav*" "${dir}/libsw*")
    list(APPEND MRV_FFMPEG_HEADER_FOLDERS ${found})
endforeach()
list(REMOVE_DUPLICATES MRV_FFMPEG_HEADER_FOLDERS)
morvane_package(FFmpeg TARGETS PkgConfig::FFMPEG
    INCLUDES "lib(avcodec|avformat|avutil|avfilter|avdevice|swscale|swresample)/" USERS "^Players$"
    GUARD_HEADERS_IN ${MRV_FFMPEG_HEADER_FOLDERS})
