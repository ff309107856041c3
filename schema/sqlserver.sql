-- The tables of the SQL7Test database for a SQL Server, reached through ODBC.
-- Run it in the SQL7Test database (sqlcmd -d SQL7Test -i schema/sqlserver.sql).
-- Texts are Unicode (nvarchar, ten characters of any script) with a binary
-- collation, so that they compare and order by code point as on the other
-- backends (a character beyond U+FFFF orders by its UTF-16 units here); the
-- numbers are IDENTITY columns. Tables made before with varchar keep it.
IF OBJECT_ID(N'dbo.Parent', N'U') IS NULL
CREATE TABLE dbo.[Parent] (
  [ParName] nvarchar(10) COLLATE Latin1_General_100_BIN2 NOT NULL CONSTRAINT [DF_Parent_ParName] DEFAULT N'',
  [SysId]   int IDENTITY(1, 1) NOT NULL,
  CONSTRAINT [PK_Parent] PRIMARY KEY ([SysId])
);
GO
-- A name typed as a prefix ("Sm*"), or sought whole or as a range, is found
-- through this index rather than by reading the table.
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'K_Parent_ParName' AND object_id = OBJECT_ID(N'dbo.Parent'))
CREATE INDEX [K_Parent_ParName] ON dbo.[Parent] ([ParName]);
GO

IF OBJECT_ID(N'dbo.child', N'U') IS NULL
CREATE TABLE dbo.[child] (
  [ChiName]  nvarchar(10) COLLATE Latin1_General_100_BIN2 NOT NULL CONSTRAINT [DF_child_ChiName] DEFAULT N'',
  [ParSysid] int NOT NULL CONSTRAINT [DF_child_ParSysid] DEFAULT 0,
  [Sysid]    int IDENTITY(1, 1) NOT NULL,
  CONSTRAINT [PK_child] PRIMARY KEY ([Sysid])
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'K_child' AND object_id = OBJECT_ID(N'dbo.child'))
CREATE UNIQUE INDEX [K_child] ON dbo.[child] ([ParSysid], [ChiName], [Sysid]);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'FK_child_Parent' AND object_id = OBJECT_ID(N'dbo.child'))
CREATE INDEX [FK_child_Parent] ON dbo.[child] ([ParSysid]);
GO

IF OBJECT_ID(N'dbo.dummy', N'U') IS NULL
CREATE TABLE dbo.[dummy] (
  [dummy_col] int NOT NULL CONSTRAINT [DF_dummy_col] DEFAULT 0
);
GO
