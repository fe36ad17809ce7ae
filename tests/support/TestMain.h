#pragma once

// Suites that build widgets link gtest_main; a QApplication for them comes from
// telva::test::EnsureApplication(), called in a suite's SetUpTestSuite.
namespace telva::test {
void EnsureApplication();
} // namespace telva::test
