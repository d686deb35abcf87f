// The fetch helper's answer as the program reads it back: what the helper writes comes back
// whole, bodies of any bytes included; anything else is refused, not half read.
#include <gtest/gtest.h>

#include "core/update/fetch_answer.hpp"

namespace zelkora {
namespace {

HttpFetchAnswer answered(long status, std::string body) {
    HttpFetchAnswer a;
    a.ok = true;
    a.status = status;
    a.body = std::move(body);
    return a;
}

HttpFetchAnswer failed(std::string error, UpdateFailure failure) {
    HttpFetchAnswer a;
    a.error = std::move(error);
    a.failure = failure;
    return a;
}

TEST(FetchAnswer, WhatTheHelperWritesIsReadBackWhole) {
    const std::string notUtf8("{\"v\":\"\xff\xfe\"}\n\0tail", 14);
    for (const HttpFetchAnswer& a :
         {answered(200, R"({"version":"v1.0.0"})"), answered(204, ""), answered(200, notUtf8),
          answered(404, "Not Found"), failed("NETWORK_TIMEOUT", UpdateFailure::TimedOut),
          failed(NETWORK_LIBRARY_MISSING, UpdateFailure::LibraryMissing),
          failed("Could not resolve host: \"x\"\n\t", UpdateFailure::NoNetwork)}) {
        const auto back = readFetchAnswer(writeFetchAnswer(a));
        ASSERT_TRUE(back) << writeFetchAnswer(a);
        EXPECT_EQ(back->ok, a.ok);
        EXPECT_EQ(back->status, a.status);
        EXPECT_EQ(back->body, a.body);
        EXPECT_EQ(back->error, a.error);
        EXPECT_EQ(back->failure, a.failure);
    }
}

TEST(FetchAnswer, AnythingElseIsRefused) {
    const std::string tooLong = "{\"status\":200,\"body\":" + std::to_string(FETCH_ANSWER_LIMIT) + "}\n" +
                                std::string(FETCH_ANSWER_LIMIT, 'x');
    for (const std::string& text : {
             std::string(),
             std::string("{\"status\":200,\"body\":2}"),      // no line end: cut off
             std::string("{\"status\":200,\"body\":5}\n{}"),  // body cut off
             std::string("{\"status\":200,\"body\":1}\n{}"),  // more than announced
             std::string("{\"status\":200}\n"),               // no body size
             std::string("{\"status\":20.5,\"body\":0}\n"),   // not a status
             std::string("{\"status\":99,\"body\":0}\n"),     //
             std::string("{\"status\":200,\"body\":-1}\n"),   //
             std::string("{\"status\":200,\"body\":0,\"error\":\"x\"}\n"),
             std::string("{\"error\":\"x\",\"failure\":\"lost\"}\n"),  // unknown failure
             std::string("{\"error\":\"\",\"failure\":\"unexpected\"}\n"),
             std::string("{\"error\":\"x\"}\n"),
             std::string("{\"error\":\"x\",\"failure\":\"timed-out\"}\nmore"),
             std::string("[200]\n"),
             std::string("{\"status\":200,\"body\":0\n"),  // not JSON
             tooLong,
         })
        EXPECT_FALSE(readFetchAnswer(text)) << text.substr(0, 80);
}

}  // namespace
}  // namespace zelkora
