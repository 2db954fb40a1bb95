# Read by cpack each time it runs (CPACK_PROJECT_CONFIG_FILE): the time every member of the
# package carries, so that the same sources make the same .deb (CPack takes it from
# SOURCE_DATE_EPOCH, which scripts/source-date-epoch.sh gives when it is not set).
execute_process(
    COMMAND bash "${CPACK_HUEVANE_SOURCE_DIR}/scripts/source-date-epoch.sh"
    OUTPUT_VARIABLE huevane_epoch
    ERROR_VARIABLE huevane_epoch_error
    RESULT_VARIABLE huevane_epoch_status
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
if(huevane_epoch_status EQUAL 0)
    set(ENV{SOURCE_DATE_EPOCH} "${huevane_epoch}")
else()
    message(WARNING "${huevane_epoch_error}; the package carries the time it was made")
endif()
