# The reliability campaign (scripts/*.sh, README "Reliability"): the helper
# programs of its scripts, and each script's short run as a test labelled
# "reliability" and "short". The long runs (hours) are tests labelled "long"
# only in a build configured with -DHTONAL_RELIABILITY_LONG=ON.
option(HTONAL_RELIABILITY_LONG "Also register the reliability campaign's long runs as tests" OFF)

# Saves the settings store in a loop, to be killed (kill-settings-save.sh).
add_executable(settings_saver shell/settings_saver.cpp)
target_include_directories(settings_saver PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(settings_saver PRIVATE htonal_shell)

# Every lyric-space command with the FTP connection dropped at each step
# (ftp-drop-campaign.sh); a GoogleTest program of its own, not in the suite.
add_executable(ftp_drop_campaign
  lyricspace/ftp_drop_campaign.cpp
  lyricspace/dropping_ftp_proxy.cpp
  test_support.cpp
)
target_include_directories(ftp_drop_campaign PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ftp_drop_campaign PRIVATE GTest::gtest GTest::gtest_main)
htonal_use_space_servers(ftp_drop_campaign)
target_compile_definitions(ftp_drop_campaign PRIVATE HTONAL_SPACE_BINARY="$<TARGET_FILE:htonal-space>")
add_dependencies(ftp_drop_campaign htonal-space)

set(HTONAL_SCRIPTS ${PROJECT_SOURCE_DIR}/scripts)

# name: the test's name after "reliability_"; the rest: the command. The
# script takes this build's programs (HTONAL_BUILD_DIR) instead of building.
function(htonal_campaign_test name mode)
  if(mode STREQUAL "long" AND NOT HTONAL_RELIABILITY_LONG)
    return()
  endif()
  add_test(NAME reliability_${name}_${mode} COMMAND ${ARGN})
  set_tests_properties(reliability_${name}_${mode} PROPERTIES
    LABELS "reliability;${mode}"
    ENVIRONMENT "HTONAL_BUILD_DIR=${CMAKE_BINARY_DIR};HTONAL_FUZZ_BUILD=${CMAKE_BINARY_DIR}/fuzz-clang")
  if(mode STREQUAL "long")
    set_tests_properties(reliability_${name}_${mode} PROPERTIES TIMEOUT 14400)
  else()
    set_tests_properties(reliability_${name}_${mode} PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# The fuzz target needs its own clang build: made once, before the runs.
htonal_campaign_test(fuzz_lyrics build ${HTONAL_SCRIPTS}/fuzz-lyrics.sh --build-only)
set_tests_properties(reliability_fuzz_lyrics_build PROPERTIES FIXTURES_SETUP fuzz_clang_build)
htonal_campaign_test(fuzz_lyrics short ${HTONAL_SCRIPTS}/fuzz-lyrics.sh 30)
htonal_campaign_test(fuzz_lyrics long ${HTONAL_SCRIPTS}/fuzz-lyrics.sh 3600)
set_tests_properties(reliability_fuzz_lyrics_short PROPERTIES FIXTURES_REQUIRED fuzz_clang_build)
if(HTONAL_RELIABILITY_LONG)
  set_tests_properties(reliability_fuzz_lyrics_long PROPERTIES FIXTURES_REQUIRED fuzz_clang_build)
endif()

htonal_campaign_test(fuzz_device short ${HTONAL_SCRIPTS}/fuzz-device.sh 40)
htonal_campaign_test(fuzz_device long ${HTONAL_SCRIPTS}/fuzz-device.sh 1000)
htonal_campaign_test(kill_settings_save short ${HTONAL_SCRIPTS}/kill-settings-save.sh 50)
htonal_campaign_test(kill_settings_save long ${HTONAL_SCRIPTS}/kill-settings-save.sh 1000)
htonal_campaign_test(ftp_drop short ${HTONAL_SCRIPTS}/ftp-drop-campaign.sh 3)
htonal_campaign_test(ftp_drop long ${HTONAL_SCRIPTS}/ftp-drop-campaign.sh 1)
# The sanitized build of everything and the whole suite under it: far too
# slow for the CI, so a long run only.
htonal_campaign_test(sanitize long ${HTONAL_SCRIPTS}/sanitize-tests.sh)
