# Imported targets for the Debian libraries the modules link. Modules link
# these names (kivo::ffmpeg, kivo::glew, ...) rather than finding packages again.

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavcodec libavformat libavutil libswscale libswresample)
add_library(kivo::ffmpeg ALIAS PkgConfig::FFMPEG)

pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLLIB REQUIRED IMPORTED_TARGET gl)
add_library(kivo_gl INTERFACE)
target_link_libraries(kivo_gl INTERFACE PkgConfig::GLEW PkgConfig::GLLIB PkgConfig::EGL)
add_library(kivo::gl ALIAS kivo_gl)

find_library(YUV_LIBRARY yuv REQUIRED)
find_path(YUV_INCLUDE_DIR libyuv.h REQUIRED)
add_library(kivo_yuv INTERFACE)
target_link_libraries(kivo_yuv INTERFACE ${YUV_LIBRARY})
target_include_directories(kivo_yuv INTERFACE ${YUV_INCLUDE_DIR})
add_library(kivo::yuv ALIAS kivo_yuv)

pkg_check_modules(CJSON REQUIRED IMPORTED_TARGET libcjson)
add_library(kivo::cjson ALIAS PkgConfig::CJSON)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
add_library(kivo::jsoncpp ALIAS PkgConfig::JSONCPP)

pkg_check_modules(IMAGE REQUIRED IMPORTED_TARGET libjpeg libpng libwebp)
add_library(kivo::image ALIAS PkgConfig::IMAGE)

pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
add_library(kivo::soxr ALIAS PkgConfig::SOXR)
pkg_check_modules(WEBRTC_APM REQUIRED IMPORTED_TARGET webrtc-audio-processing)
add_library(kivo::webrtc_apm ALIAS PkgConfig::WEBRTC_APM)
pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET fftw3f)
add_library(kivo::fftw ALIAS PkgConfig::FFTW)

pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
add_library(kivo::curl ALIAS PkgConfig::CURL)

pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse-simple libpulse)
add_library(kivo::pulse ALIAS PkgConfig::PULSE)

find_package(Boost 1.74 REQUIRED)
