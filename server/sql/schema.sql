-- The folioman database: configuration, accounts, use and custody tables.
-- Flags are integers (1 = yes) and are compared with 1 by the programs.

CREATE TABLE dbclasslist (
  row_id      INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  tablename   VARCHAR(64) NOT NULL DEFAULT '',
  class_desc  VARCHAR(60) NOT NULL DEFAULT '',
  ImageIndex  INT NOT NULL DEFAULT 0,
  class_index INT NOT NULL DEFAULT 0,
  bitIndex    BIGINT NOT NULL DEFAULT 1,
  KEY ix_tablename (tablename)
);

CREATE TABLE dbtableinfo (
  row_id       INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  tablename    VARCHAR(64) NOT NULL,
  classid      INT NOT NULL DEFAULT 0,
  content_desc VARCHAR(60) NOT NULL DEFAULT '',
  entity_unit  VARCHAR(20) NOT NULL DEFAULT '',
  canusing     INT NOT NULL DEFAULT 0,
  cancombine   INT NOT NULL DEFAULT 0,
  canunknit    INT NOT NULL DEFAULT 0,
  orderField   VARCHAR(255) NOT NULL DEFAULT '',
  copyfield    VARCHAR(1000) NOT NULL DEFAULT '',
  typicalfield VARCHAR(255) NOT NULL DEFAULT '',
  keywordfield VARCHAR(255) NOT NULL DEFAULT '',
  keyworddescr VARCHAR(255) NOT NULL DEFAULT '',
  groupfield   VARCHAR(1000) NOT NULL DEFAULT '',
  jscript      TEXT NULL,
  doctype      INT NOT NULL DEFAULT 0,
  volumeflag   INT NOT NULL DEFAULT 0,
  entryflag    INT NOT NULL DEFAULT 0,
  UNIQUE KEY ux_tablename (tablename)
);

-- One row per parent level: the levels of a category are found by following childtable.
CREATE TABLE dbchildlist (
  tablename  VARCHAR(64) NOT NULL PRIMARY KEY,
  childtable VARCHAR(64) NOT NULL DEFAULT ''
);

CREATE TABLE dbugridinterface (
  row_id       INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  tablename    VARCHAR(64) NOT NULL DEFAULT '',
  gfield       VARCHAR(64) NOT NULL DEFAULT '',
  gdescription VARCHAR(60) NOT NULL DEFAULT '',
  gwidth       INT NOT NULL DEFAULT 80,
  galign       INT NOT NULL DEFAULT 0,
  greadonly    INT NOT NULL DEFAULT 0,
  tfname       VARCHAR(40) NOT NULL DEFAULT '宋体',
  tfsize       INT NOT NULL DEFAULT 10,
  gvisible     INT NOT NULL DEFAULT 1,
  gorder       INT NOT NULL DEFAULT 0,
  dvisible     INT NOT NULL DEFAULT 1,
  dorder       INT NOT NULL DEFAULT 0,
  dleft        INT NOT NULL DEFAULT 0,
  dtop         INT NOT NULL DEFAULT 0,
  dwidth       INT NOT NULL DEFAULT 200,
  dheight      INT NOT NULL DEFAULT 22,
  dfstyle      INT NOT NULL DEFAULT 0,
  picklist     VARCHAR(2000) NOT NULL DEFAULT '',
  keylist      VARCHAR(1000) NOT NULL DEFAULT '',
  allowquery   INT NOT NULL DEFAULT 0,
  allowcopy    INT NOT NULL DEFAULT 0,
  allowgroup   INT NOT NULL DEFAULT 0,
  allowcalcu   INT NULL DEFAULT 0,
  placesize    INT NULL DEFAULT 0,
  KEY ix_table_field (tablename, gfield)
);

CREATE TABLE dbfrtemplate (
  row_id      INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  tablename   VARCHAR(64) NOT NULL DEFAULT '',
  name        VARCHAR(100) NOT NULL DEFAULT '',
  description VARCHAR(255) NOT NULL DEFAULT '',
  frfcontent  LONGBLOB NULL,
  forder      INT NOT NULL DEFAULT 0,
  KEY ix_tablename (tablename)
);

CREATE TABLE sdictionary (
  row_id  INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  gfield  VARCHAR(64) NOT NULL DEFAULT '',
  cname   VARCHAR(60) NOT NULL DEFAULT '',
  cvalue  VARCHAR(2000) NOT NULL DEFAULT '',
  dfstyle INT NOT NULL DEFAULT 0,
  KEY ix_gfield (gfield)
);

CREATE TABLE dbSysvalue (
  row_id      INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ini_desc    VARCHAR(60) NOT NULL DEFAULT '',
  ini_value   VARCHAR(1000) NOT NULL DEFAULT '',
  ini_message VARCHAR(255) NOT NULL DEFAULT '',
  ini_liststr VARCHAR(1000) NOT NULL DEFAULT '',
  classes     VARCHAR(40) NOT NULL DEFAULT '',
  ini_index   INT NOT NULL DEFAULT 0,
  status      INT NOT NULL DEFAULT 0
);

-- user_pw holds a salted hash in the text form of its scheme; 255 leaves room for any.
CREATE TABLE dboper (
  row_id     INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_name  VARCHAR(40) NOT NULL,
  user_pw    VARCHAR(255) NOT NULL DEFAULT '',
  user_oper  VARCHAR(40) NOT NULL DEFAULT '',
  user_able  INT NOT NULL DEFAULT 0,
  user_able2 INT NOT NULL DEFAULT 0,
  user_able3 INT NOT NULL DEFAULT 0,
  threadid   INT NOT NULL DEFAULT 0,
  UNIQUE KEY ux_user_name (user_name)
);

CREATE TABLE dbrole (
  row_id      INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  description VARCHAR(60) NOT NULL DEFAULT '',
  seqno       INT NOT NULL DEFAULT 0,
  permits     BIGINT NOT NULL DEFAULT 0
);

CREATE TABLE dbloginlog (
  log_id    BIGINT NOT NULL AUTO_INCREMENT INVISIBLE PRIMARY KEY,
  id        VARCHAR(64) NOT NULL DEFAULT '',
  user      VARCHAR(40) NOT NULL DEFAULT '',
  oper      VARCHAR(40) NOT NULL DEFAULT '',
  eventlog  TEXT NULL,
  sobook    VARCHAR(40) NOT NULL DEFAULT '',
  visittime DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  KEY ix_visittime (visittime)
);

CREATE TABLE dbusingperson (
  row_id    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  LendUser  VARCHAR(40) NOT NULL DEFAULT '',
  Sex       VARCHAR(4) NOT NULL DEFAULT '',
  WorkUnits VARCHAR(100) NOT NULL DEFAULT '',
  PhoneNo   VARCHAR(40) NOT NULL DEFAULT '',
  Address   VARCHAR(255) NOT NULL DEFAULT '',
  KEY ix_lenduser (LendUser)
);

CREATE TABLE dbusingregist (
  row_id       INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  regDate      DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  LendUser     VARCHAR(40) NOT NULL DEFAULT '',
  WorkUnits    VARCHAR(100) NOT NULL DEFAULT '',
  UsingDescr   VARCHAR(255) NOT NULL DEFAULT '',
  UsingPurpose VARCHAR(60) NOT NULL DEFAULT '',
  UsingSpan    INT NOT NULL DEFAULT 0,
  UsingType    INT NOT NULL DEFAULT 1,
  oper         VARCHAR(40) NOT NULL DEFAULT '',
  -- The account that prepares the registration: two accounts may carry the same full name in
  -- oper, but each finds only its own registration in preparation.
  accid        VARCHAR(40) NOT NULL DEFAULT '',
  status       INT NOT NULL DEFAULT -1,
  KEY ix_status_oper (status, oper),
  KEY ix_status_accid (status, accid)
);

-- A record sits at most once in one user's collection basket (status 0) and once in the
-- return basket (status 1) while regrowid is -1; rows of registrations differ by regrowid.
CREATE TABLE dbusingdetail (
  row_id       INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  tablename    VARCHAR(64) NOT NULL DEFAULT '',
  srowid       INT NOT NULL DEFAULT 0,
  ArchiveNo    VARCHAR(100) NOT NULL DEFAULT '',
  typicalfield VARCHAR(1000) NOT NULL DEFAULT '',
  accid        VARCHAR(40) NOT NULL DEFAULT '',
  regrowid     INT NOT NULL DEFAULT -1,
  status       INT NOT NULL DEFAULT 0,
  UsingVerify  INT NOT NULL DEFAULT 0,
  RevatTime    DATETIME NULL,
  UNIQUE KEY ux_basket (tablename, srowid, accid, regrowid, status),
  KEY ix_regrowid (regrowid)
);

CREATE TABLE dbarchivedetail (
  row_id       INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  srowid       INT NOT NULL DEFAULT 0,
  typicalfield VARCHAR(1000) NOT NULL DEFAULT '',
  tablename    VARCHAR(64) NOT NULL DEFAULT '',
  targettable  VARCHAR(64) NOT NULL DEFAULT '',
  tabledesc    VARCHAR(60) NOT NULL DEFAULT '',
  oper         VARCHAR(40) NOT NULL DEFAULT '',
  regDate      DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  KEY ix_regdate (regDate)
);
