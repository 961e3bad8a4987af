# Libraries that scripts/build-deps.sh cross-built and installed into ${VELMO_DEPS_DIR}/prefix.
list(PREPEND CMAKE_PREFIX_PATH ${VELMO_DEPS_DIR}/prefix)
list(PREPEND CMAKE_FIND_ROOT_PATH ${VELMO_DEPS_DIR}/prefix)
find_package(GTest CONFIG REQUIRED)
find_package(glog CONFIG REQUIRED)
find_package(jsoncpp CONFIG REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)
