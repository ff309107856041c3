-- The tables of the SQL7Test database for the embedded SQLite backend.
-- Texts compare byte-wise (BINARY); identity columns are rowid aliases with
-- AUTOINCREMENT, so a number is never handed out twice.
PRAGMA journal_mode = WAL;

CREATE TABLE IF NOT EXISTS "Parent" (
  "ParName" TEXT NOT NULL DEFAULT '' COLLATE BINARY CHECK (length("ParName") <= 10),
  "SysId"   INTEGER PRIMARY KEY AUTOINCREMENT
);
-- A name typed as a prefix ("Sm*"), or sought whole or as a range, is found
-- through this index rather than by reading the table.
CREATE INDEX IF NOT EXISTS "K_Parent_ParName" ON "Parent" ("ParName");

CREATE TABLE IF NOT EXISTS "child" (
  "ChiName"  TEXT    NOT NULL DEFAULT '' COLLATE BINARY CHECK (length("ChiName") <= 10),
  "ParSysid" INTEGER NOT NULL DEFAULT 0,
  "Sysid"    INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE UNIQUE INDEX IF NOT EXISTS "K_child" ON "child" ("ParSysid", "ChiName", "Sysid");
CREATE INDEX IF NOT EXISTS "FK_child_Parent" ON "child" ("ParSysid");

CREATE TABLE IF NOT EXISTS "dummy" (
  "dummy_col" INTEGER NOT NULL DEFAULT 0
);
