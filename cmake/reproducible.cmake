# Keeps the folders a build ran in out of what it makes, so that the same sources give the same
# bytes wherever they were cloned (scripts/reproducible.sh checks it). Compilers record their
# folders in the debug information, whose hash is the GNU build id, and in __FILE__; CMake names
# every source, generated ones (moc, uic) included, by its absolute path.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Where both match, the later map wins: the build folder usually lies inside the sources.
    add_compile_options(
        "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
        "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
endif()

# Folders the installation makes have one mode whatever the umask of the build (files have theirs
# from install() already); they are members of the packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
