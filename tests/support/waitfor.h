// Waiting in a test for something the event loop brings about, failing through GoogleTest when it
// never comes. Header only.
//
//   ASSERT_EVENTUALLY(cond) / EXPECT_EVENTUALLY(cond): runs the event loop until `cond` holds; if it
//   still does not after kWaitMs, a failure naming the condition at the line it is written.
//   ASSERT_EQ_EVENTUALLY(a, b) / EXPECT_EQ_EVENTUALLY(a, b): waits for a == b, then checks it with
//   ASSERT_EQ / EXPECT_EQ, so a failure shows both values.
//
// The ASSERT_ forms end the test body at once, as their GoogleTest namesakes do.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

namespace sonaro::test {

// Generous: the machines that run the tests are often busy.
inline constexpr int kWaitMs = 10000;

// Runs the event loop until `done` holds, for up to kWaitMs; true if it came to hold.
template <typename Done>
bool waitFor(Done done) {
    return QTest::qWaitFor(done, kWaitMs);
}

}  // namespace sonaro::test

// `switch` keeps a following `else` of the caller's from binding to the `if` inside.
#define SONARO_WAIT_FOR_(cond, fail)                                          \
    switch (0)                                                                \
    case 0:                                                                   \
    default:                                                                  \
        if (::sonaro::test::waitFor([&] { return static_cast<bool>(cond); })) \
            ;                                                                 \
        else                                                                  \
            fail() << "still false after " << ::sonaro::test::kWaitMs / 1000 << " s: " #cond << "\n"

#define ASSERT_EVENTUALLY(cond) SONARO_WAIT_FOR_(cond, FAIL)
#define EXPECT_EVENTUALLY(cond) SONARO_WAIT_FOR_(cond, ADD_FAILURE)

#define ASSERT_EQ_EVENTUALLY(a, b)                            \
    do {                                                      \
        ::sonaro::test::waitFor([&] { return (a) == (b); });  \
        ASSERT_EQ(a, b) << "after waiting for " #a " == " #b; \
    } while (false)

#define EXPECT_EQ_EVENTUALLY(a, b)                            \
    do {                                                      \
        ::sonaro::test::waitFor([&] { return (a) == (b); });  \
        EXPECT_EQ(a, b) << "after waiting for " #a " == " #b; \
    } while (false)
