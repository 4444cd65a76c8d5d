// GET /api/search: the answer of zipcloud's free postal-code API for the same parameters, so
// that a web form written for it fills in an address from this server by changing only its
// base address. What the README lists under "zipcloud compatibility" is where it differs.
#pragma once

#include "server/HttpMessage.h"

namespace telmaro {
class AddressIndex;
}

namespace telmaro::server {

struct RequestTarget;

// The answer for the parameters zipcode (seven digits, a hyphen allowed), limit (the most
// results, 20 when not given) and callback (the function a JSONP answer calls):
//   {"message": null, "results": [{address1..3, kana1..3, prefcode, zipcode}], "status": 200}
// with results null when no record has the code; a parameter that is wrong answers
// {"message": "<Japanese>", "results": null, "status": 400}. Both come with HTTP status 200,
// as the service answers, so that a JSONP caller is called with them; only a callback that is
// no function name answers HTTP 400, unwrapped. Kana are full-width katakana.
HttpReply zipcloudSearch(const RequestTarget& target, const AddressIndex& index);

// The messages of a wrong parameter.
inline constexpr const char* kNoZipcodeMessage = "必須パラメータが指定されていません。";
inline constexpr const char* kZipcodeNotDigitsMessage = "パラメータ「郵便番号」に数字以外の文字が指定されています。";
inline constexpr const char* kZipcodeLengthMessage = "パラメータ「郵便番号」の桁数が不正です。";
inline constexpr const char* kLimitNotDigitsMessage = "パラメータ「最大件数」に数字以外の文字が指定されています。";
inline constexpr const char* kLimitValueMessage = "パラメータ「最大件数」の値が不正です。";
inline constexpr const char* kCallbackMessage = "パラメータ「コールバック関数名」が不正です。";

}  // namespace telmaro::server
