# The kill-test writer and its harness, shared by the tests and the soak driver.
if(NOT TARGET korvalin_store_kill_harness)
  add_library(korvalin_store_kill_harness STATIC ${CMAKE_SOURCE_DIR}/tests/store/kill_harness.cpp)
  target_include_directories(korvalin_store_kill_harness PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(korvalin_store_kill_harness PUBLIC korvalin_store)
  korvalin_warnings(korvalin_store_kill_harness)

  add_executable(korvalin_store_writer ${CMAKE_SOURCE_DIR}/tests/store/store_writer.cpp)
  target_link_libraries(korvalin_store_writer PRIVATE korvalin_store_kill_harness)
  korvalin_warnings(korvalin_store_writer)
endif()
