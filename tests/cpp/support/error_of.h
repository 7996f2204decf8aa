// The message of whatever `f` throws, or "<no error>": lets a table of
// cases compare exact messages in one EXPECT_EQ.
#ifndef TOLP_TESTS_ERROR_OF_H
#define TOLP_TESTS_ERROR_OF_H

#include <exception>
#include <string>

namespace tolp_test {

template <typename F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

}  // namespace tolp_test

#endif
