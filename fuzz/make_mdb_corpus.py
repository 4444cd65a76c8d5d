#!/usr/bin/env python3
"""Writes the seed corpus of the mdb fuzz target: small database files (512-byte pages) of the
kinds the program meets, from a good one to ones made to hurt it. Run from the repository root:
    python3 fuzz/make_mdb_corpus.py fuzz/corpus/mdb
"""
import os
import sqlite3
import sys

SCHEMA = """
CREATE TABLE ZIPDATA (id INTEGER PRIMARY KEY, 新郵便番号 TEXT NOT NULL, 都道府県名漢字 TEXT NOT NULL,
  市区町村名漢字 TEXT NOT NULL, 町域名漢字 TEXT, 地方自治体コード INTEGER NOT NULL,
  都道府県名カタカナ TEXT, 市区町村名カタカナ TEXT, 町域名カタカナ TEXT,
  会社名漢字 TEXT, 会社名カタカナ TEXT, コメント漢字 TEXT, コメントカナ TEXT);
CREATE TABLE 県TBL (県CD INTEGER PRIMARY KEY, 県名 TEXT NOT NULL);
"""
PREFS = "INSERT INTO 県TBL VALUES (1,'北海道'),(2,'青森県'),(13,'東京都');"
ROWS = """
INSERT INTO ZIPDATA VALUES
 (1,'0600000','北海道','札幌市中央区',NULL,1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ',NULL,NULL,NULL,'以下に掲載がない場合','ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ'),
 (2,'0640941','北海道','札幌市中央区','旭ケ丘',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ','ｷﾀｱｻﾋｶﾞｵｶ',NULL,NULL,NULL,NULL),
 (3,'0600042','北海道','札幌市中央区','大通西',1101,'ﾎｯｶｲﾄﾞｳ','ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ','ｷﾀｵｵﾄﾞｵﾘﾆｼ',NULL,NULL,'（１～１９丁目）','(1-19ﾁｮｳﾒ)'),
 (4,'0300801','青森県','青森市','新町',2201,'ｱｵﾓﾘｹﾝ','ｱｵﾓﾘｼ','ｼﾝﾏﾁ',NULL,NULL,NULL,NULL),
 (6,'1638001','東京都','新宿区','西新宿２丁目８－１',13104,NULL,NULL,NULL,'東京都庁','ﾄｳｷﾖｳﾄﾁﾖｳ',NULL,NULL);
"""
VIEW_COLUMNS = ("n AS id, '0600000' AS 新郵便番号, '北海道' AS 都道府県名漢字, '札幌市中央区' AS 市区町村名漢字,"
                " NULL AS 町域名漢字, 1101 AS 地方自治体コード, NULL AS 都道府県名カタカナ, NULL AS 市区町村名カタカナ,"
                " 'ｷﾀ' AS 町域名カタカナ, NULL AS 会社名漢字, NULL AS 会社名カタカナ, NULL AS コメント漢字, NULL AS コメントカナ")

SEEDS = {
    "good": SCHEMA + PREFS + ROWS,
    "indexed": SCHEMA + PREFS + ROWS + "CREATE INDEX kana ON ZIPDATA (町域名カタカナ); CREATE INDEX code ON ZIPDATA (地方自治体コード);",
    "empty_zipdata": SCHEMA + PREFS,
    "no_prefectures": SCHEMA.split(";")[0] + ";" + ROWS,
    "nulls": SCHEMA.replace("NOT NULL", "") + PREFS +
             "INSERT INTO ZIPDATA VALUES (1,NULL,NULL,NULL,NULL,NULL,NULL,NULL,'ｷﾀ',NULL,NULL,NULL,NULL),"
             " (2,'06',NULL,'札幌市中央区',NULL,1101,NULL,NULL,'ｷﾀ',NULL,NULL,NULL,NULL);",
    "odd_types": SCHEMA.replace("NOT NULL", "").replace("INTEGER PRIMARY KEY, 新", "BLOB, 新") + PREFS +
                 "INSERT INTO ZIPDATA VALUES (x'00ff','0600000',1.5,x'e3',NULL,'1101x',-5,NULL,'ｷﾀ',x'',NULL,NULL,NULL),"
                 " (-9223372036854775808,'ｱｲｳｴｵｶｷ','北海道','札幌市中央区','',9e300,'','','ｷﾀ','','',NULL,NULL);",
    "few_columns": "CREATE TABLE ZIPDATA (id INTEGER, 町域名カタカナ TEXT); INSERT INTO ZIPDATA VALUES (1,'ｷﾀ');"
                   "CREATE TABLE 県TBL (県CD INTEGER);" "INSERT INTO 県TBL VALUES (1);",
    "view_recursive": PREFS.join([SCHEMA.split(";")[1] + ";", ""]) +
                      "CREATE VIEW ZIPDATA AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT "
                      + VIEW_COLUMNS + " FROM r;",
    "view_prefectures": SCHEMA.split(";")[0] + ";" + ROWS +
                        "CREATE VIEW 県TBL AS SELECT 1 AS 県CD, '北海道' AS 県名;",
    "generated_column": SCHEMA.replace("コメントカナ TEXT)", "コメントカナ TEXT, x TEXT GENERATED ALWAYS AS (upper(町域名カタカナ)))") + PREFS + ROWS,
    "trigger": SCHEMA + PREFS + ROWS + "CREATE TABLE log (a); CREATE TRIGGER t AFTER INSERT ON ZIPDATA BEGIN INSERT INTO log VALUES (1); END;",
    "without_rowid": SCHEMA.replace("コメントカナ TEXT)", "コメントカナ TEXT) WITHOUT ROWID") + PREFS + ROWS,
}


def write_seeds(folder, seeds):
    """Writes each of seeds (name: SQL) as a database file of that name in folder."""
    os.makedirs(folder, exist_ok=True)
    for name, sql in seeds.items():
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.remove(path)
        db = sqlite3.connect(path)
        db.execute("PRAGMA page_size = 512")
        db.executescript(sql)
        db.commit()
        db.execute("VACUUM")
        db.close()


if __name__ == "__main__":
    write_seeds(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/mdb", SEEDS)
