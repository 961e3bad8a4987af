# Libraries that scripts/build-deps.sh cross-built and installed into
# ${VELMO_DEPS_DIR}/prefix-<arch>, one prefix per target architecture.
set(VELMO_DEPS_PREFIX ${VELMO_DEPS_DIR}/prefix-${VELMO_ARCH})
list(PREPEND CMAKE_PREFIX_PATH ${VELMO_DEPS_PREFIX})
list(PREPEND CMAKE_FIND_ROOT_PATH ${VELMO_DEPS_PREFIX})
find_package(GTest CONFIG REQUIRED)
find_package(glog CONFIG REQUIRED)
find_package(jsoncpp CONFIG REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)
