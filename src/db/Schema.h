// The tables and fields of the postal database as this program uses them, and the fixed query
// texts in the one place where they are adapted to SQLite.
//
// The query texts were written for an engine with bracketed names, "like" with "%", "TOP 1",
// "Min(...) AS ..." and "GROUP BY". SQLite takes all of these as they stand (it accepts [name]
// for a quoted identifier) except "TOP n", which becomes "LIMIT n". Each adapted text keeps the
// original's meaning and, where nothing had to change, its exact characters and blanks.
#pragma once

#include <QString>

namespace telmaro::schema {

// Table ZIPDATA: one row per postal-code record.
inline const QString kZipTable = QStringLiteral("ZIPDATA");
inline const QString kId = QStringLiteral("id");                          // integer, never Null
inline const QString kZipCode = QStringLiteral("新郵便番号");              // 7 digits, text
inline const QString kPrefKanji = QStringLiteral("都道府県名漢字");
inline const QString kCityKanji = QStringLiteral("市区町村名漢字");
inline const QString kTownKanji = QStringLiteral("町域名漢字");            // may be Null
inline const QString kCityCode = QStringLiteral("地方自治体コード");        // integer; thousands = prefecture
inline const QString kPrefKana = QStringLiteral("都道府県名カタカナ");      // Null in business rows
inline const QString kCityKana = QStringLiteral("市区町村名カタカナ");
inline const QString kTownKana = QStringLiteral("町域名カタカナ");
inline const QString kCompanyKanji = QStringLiteral("会社名漢字");          // may be missing
inline const QString kCompanyKana = QStringLiteral("会社名カタカナ");       // may be missing
inline const QString kCommentKanji = QStringLiteral("コメント漢字");        // may be missing
inline const QString kCommentKana = QStringLiteral("コメントカナ");         // may be missing

// Table 県TBL: the prefectures; the n-th row in 県CD order owns codes n*1000 .. n*1000+999.
inline const QString kPrefTable = QStringLiteral("県TBL");
inline const QString kPrefCd = QStringLiteral("県CD");
inline const QString kPrefName = QStringLiteral("県名");

// The start-up probe. Originally "SELECT TOP 1 * FROM ZIPDATA; ".
inline const QString kProbeQuery = QStringLiteral("SELECT * FROM ZIPDATA LIMIT 1; ");

// The prefecture list, unchanged.
inline const QString kPrefListQuery = QStringLiteral("SELECT 県名 FROM 県TBL ORDER BY 県CD ");

}  // namespace telmaro::schema
