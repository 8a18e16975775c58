-- What a new database starts with: system values, pick lists, roles, the document register
-- with its archive table, and the layouts of the use and custody screens.

INSERT INTO dbSysvalue (ini_desc, ini_value, ini_message, ini_liststr, classes, ini_index, status) VALUES
  ('系统名称', '典藏档案管理系统', '显示在首页的系统名称', '', '系统设置', 1, 0),
  ('软件提供商', 'folioman', '显示在首页的软件提供商', '', '系统设置', 2, 0),
  ('档案实体状态', '默认入库', '新录入的档案是否默认在库', '默认入库;默认不入库', '系统设置', 3, -1),
  ('全宗号', '', '新档案预置的全宗号', '', '系统设置', 4, 0),
  ('企业名称', '', '打印报表时使用的单位名称', '', '企业信息', 1, 0),
  ('企业简称', '典藏', '单位简称', '', '企业信息', 2, 0),
  ('联系地址', '', '单位地址', '', '企业信息', 3, 0),
  ('联系电话', '', '单位电话', '', '企业信息', 4, 0);

INSERT INTO sdictionary (gfield, cname, cvalue, dfstyle) VALUES
  ('Retention', '保管期限', '永久;长期;短期;30年;10年', 3),
  ('Security', '密级', '公开;内部;秘密;机密;绝密', 3),
  ('FileStatus', '归档情况', '未归档;已归档', 3),
  ('UsingPurpose', '利用目的', '工作查考;学术研究;编史修志;经济建设;宣传教育;其他', 2),
  ('Sex', '性别', '男;女', 3);

INSERT INTO dbrole (description, seqno, permits) VALUES
  ('档案室', 1, 2),
  ('业务部门', 2, 4),
  ('领导', 3, 8);

-- 收发文登记: a plain document register (doctype 1) of the pre-archive library; archiving
-- copies its rows into utwsjh.
CREATE TABLE wsdj (
  row_id       INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  pid          INT NOT NULL DEFAULT 0,
  MainTitle    VARCHAR(500) NOT NULL DEFAULT '',
  DocNo        VARCHAR(100) NOT NULL DEFAULT '',
  Responser    VARCHAR(100) NOT NULL DEFAULT '',
  SbtWord      VARCHAR(255) NOT NULL DEFAULT '',
  Note         TEXT NULL,
  CreateDate   DATE NULL,
  CategoryNo   VARCHAR(50) NOT NULL DEFAULT '',
  PageNum      INT NULL,
  Quantity     INT NULL,
  FileUnit     VARCHAR(100) NOT NULL DEFAULT '',
  filestatus   VARCHAR(20) NOT NULL DEFAULT '未归档',
  ArchiveNo    VARCHAR(100) NOT NULL DEFAULT '',
  Retention    VARCHAR(20) NOT NULL DEFAULT '',
  Security     VARCHAR(20) NOT NULL DEFAULT '',
  WarehouseID  VARCHAR(100) NOT NULL DEFAULT '',
  FondsNo      VARCHAR(50) NOT NULL DEFAULT '',
  FilingYear   VARCHAR(10) NOT NULL DEFAULT '',
  oper         VARCHAR(40) NOT NULL DEFAULT '',
  EntityStatus INT NOT NULL DEFAULT -1,
  archiving    INT NOT NULL DEFAULT 0,
  combine      INT NOT NULL DEFAULT 0,
  permits      INT NOT NULL DEFAULT 0,
  isdelete     INT NOT NULL DEFAULT 0
);

-- 简化文书档案: the formal archive table that document registers are archived into.
CREATE TABLE utwsjh (
  row_id       INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  pid          INT NOT NULL DEFAULT 0,
  MainTitle    VARCHAR(500) NOT NULL DEFAULT '',
  DocNo        VARCHAR(100) NOT NULL DEFAULT '',
  Responser    VARCHAR(100) NOT NULL DEFAULT '',
  SbtWord      VARCHAR(255) NOT NULL DEFAULT '',
  Note         TEXT NULL,
  CreateDate   DATE NULL,
  regDate      DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  CategoryNo   VARCHAR(50) NOT NULL DEFAULT '',
  PageNum      INT NULL,
  ObjQuantity  INT NULL,
  FolderUnit   VARCHAR(100) NOT NULL DEFAULT '',
  ArchiveNo    VARCHAR(100) NOT NULL DEFAULT '',
  Retention    VARCHAR(20) NOT NULL DEFAULT '',
  Security     VARCHAR(20) NOT NULL DEFAULT '',
  WarehouseID  VARCHAR(100) NOT NULL DEFAULT '',
  FondsNo      VARCHAR(50) NOT NULL DEFAULT '',
  FilingYear   VARCHAR(10) NOT NULL DEFAULT '',
  oper         VARCHAR(40) NOT NULL DEFAULT '',
  EntityStatus INT NOT NULL DEFAULT -1,
  archiving    INT NOT NULL DEFAULT -1,
  combine      INT NOT NULL DEFAULT 0,
  permits      INT NOT NULL DEFAULT 0,
  isdelete     INT NOT NULL DEFAULT 0,
  KEY ix_archiveno (ArchiveNo)
);

CALL addCategory('utwsjh', '文书档案', 1, @folioman_class);
INSERT INTO dbtableinfo (tablename, classid, content_desc, entity_unit, canusing, cancombine, canunknit,
                         orderField, copyfield, typicalfield, keywordfield, keyworddescr, groupfield,
                         jscript, doctype, volumeflag, entryflag)
VALUES ('utwsjh', @folioman_class, '文书档案', '件', 1, 0, 0, 'ArchiveNo', 'FondsNo,FilingYear,Retention,Security',
        'ArchiveNo,MainTitle', 'MainTitle,DocNo,Responser,SbtWord', '题名,文号,责任者,主题词', 'FilingYear,Retention',
        '', 0, 1, 1);

CALL addCategory('wsdj', '收发文登记', 4, @folioman_class);
INSERT INTO dbtableinfo (tablename, classid, content_desc, entity_unit, canusing, cancombine, canunknit,
                         orderField, copyfield, typicalfield, keywordfield, keyworddescr, groupfield,
                         jscript, doctype, volumeflag, entryflag)
VALUES ('wsdj', @folioman_class, '收发文登记', '件', 0, 0, 0, 'CreateDate', 'FileUnit,Retention,Security',
        'DocNo,MainTitle', 'MainTitle,DocNo,Responser,SbtWord', '题名,文号,责任者,主题词', 'filestatus,FileUnit',
        '', 1, 0, 1);

INSERT INTO dbugridinterface (tablename, gfield, gdescription, gwidth, gorder, dorder, dleft, dtop, dwidth,
                              dfstyle, picklist, allowquery, allowcopy, allowgroup, allowcalcu, placesize) VALUES
  ('utwsjh', 'ArchiveNo',   '档号',     140,  1,  1,   0,   5, 300, 0, '', 1, 0, 0, 0, 0),
  ('utwsjh', 'FondsNo',     '全宗号',    70,  2,  2, 320,   5, 300, 0, '', 1, 1, 0, 1, 0),
  ('utwsjh', 'FilingYear',  '归档年度',  70,  3,  3,   0,  37, 300, 0, '', 1, 1, 1, 2, 0),
  ('utwsjh', 'DocNo',       '文号',     120,  4,  4, 320,  37, 300, 0, '', 1, 0, 0, 0, 0),
  ('utwsjh', 'MainTitle',   '题名',     300,  5,  5,   0,  69, 620, 0, '', 1, 0, 0, 0, 0),
  ('utwsjh', 'Responser',   '责任者',   100,  6,  6,   0, 101, 300, 0, '', 1, 0, 0, 0, 0),
  ('utwsjh', 'CreateDate',  '成文日期',  90,  7,  7, 320, 101, 300, 1, '', 1, 0, 0, 0, 0),
  ('utwsjh', 'SbtWord',     '主题词',   120,  8,  8,   0, 133, 620, 0, '', 1, 0, 0, 0, 0),
  ('utwsjh', 'CategoryNo',  '分类号',    80,  9,  9,   0, 165, 300, 0, '', 1, 1, 1, 0, 0),
  ('utwsjh', 'FolderUnit',  '立档单位', 120, 10, 10, 320, 165, 300, 0, '', 1, 1, 1, 0, 0),
  ('utwsjh', 'Retention',   '保管期限',  70, 11, 11,   0, 197, 300, 3, '永久;长期;短期;30年;10年', 1, 1, 1, 0, 0),
  ('utwsjh', 'Security',    '密级',      60, 12, 12, 320, 197, 300, 3, '公开;内部;秘密;机密;绝密', 1, 1, 1, 0, 0),
  ('utwsjh', 'PageNum',     '页数',      50, 13, 13,   0, 229,  60, 0, '', 0, 0, 0, 0, 0),
  ('utwsjh', 'ObjQuantity', '份数',      50, 14, 14, 320, 229,  60, 0, '', 0, 0, 0, 0, 0),
  ('utwsjh', 'WarehouseID', '存放位置', 100, 15, 15,   0, 261, 300, 0, '', 1, 1, 0, 0, 0),
  ('utwsjh', 'Note',        '备注',     150, 16, 16,   0, 293, 620, 0, '', 1, 0, 0, 0, 0),
  ('utwsjh', 'regDate',     '归档时间', 130, 17, 17,   0, 325, 300, 1, '', 0, 0, 0, 0, 0),
  ('wsdj', 'DocNo',       '文号',     120,  1,  1,   0,   5, 300, 0, '', 1, 0, 0, 0, 0),
  ('wsdj', 'MainTitle',   '题名',     300,  2,  2,   0,  37, 620, 0, '', 1, 0, 0, 0, 0),
  ('wsdj', 'Responser',   '责任者',   100,  3,  3,   0,  69, 300, 0, '', 1, 1, 0, 0, 0),
  ('wsdj', 'CreateDate',  '成文日期',  90,  4,  4, 320,  69, 300, 1, '', 1, 0, 0, 0, 0),
  ('wsdj', 'SbtWord',     '主题词',   120,  5,  5,   0, 101, 620, 0, '', 1, 0, 0, 0, 0),
  ('wsdj', 'FileUnit',    '来文单位', 120,  6,  6,   0, 133, 300, 0, '', 1, 1, 1, 0, 0),
  ('wsdj', 'CategoryNo',  '分类号',    80,  7,  7, 320, 133, 300, 0, '', 1, 1, 0, 0, 0),
  ('wsdj', 'PageNum',     '页数',      50,  8,  8,   0, 165,  60, 0, '', 0, 0, 0, 0, 0),
  ('wsdj', 'Quantity',    '份数',      50,  9,  9, 320, 165,  60, 0, '', 0, 0, 0, 0, 0),
  ('wsdj', 'Retention',   '保管期限',  70, 10, 10,   0, 197, 300, 3, '永久;长期;短期;30年;10年', 1, 1, 1, 0, 0),
  ('wsdj', 'Security',    '密级',      60, 11, 11, 320, 197, 300, 3, '公开;内部;秘密;机密;绝密', 1, 1, 1, 0, 0),
  ('wsdj', 'filestatus',  '归档情况',  70, 12, 12,   0, 229, 300, 3, '未归档;已归档', 1, 0, 1, 0, 0),
  ('wsdj', 'Note',        '备注',     150, 13, 13,   0, 261, 620, 0, '', 1, 0, 0, 0, 0),
  ('wsdj', 'oper',        '录入人',    70, 14, 14,   0, 293, 300, 0, '', 1, 0, 0, 0, 0);
UPDATE dbugridinterface SET greadonly = 1 WHERE tablename = 'wsdj' AND gfield = 'oper';

-- Layouts of the use, custody and settings screens (grid columns only).
INSERT INTO dbugridinterface (tablename, gfield, gdescription, gwidth, gorder) VALUES
  ('usingdetail', 'ArchiveNo', '档号', 140, 1),
  ('usingdetail', 'typicalfield', '档案信息', 320, 2),
  ('usingdetail', 'tablename', '档案类别', 90, 3),
  ('usingdetail', 'status', '状态', 70, 4),
  ('LendDetail', 'ArchiveNo', '档号', 140, 1),
  ('LendDetail', 'typicalfield', '档案信息', 320, 2),
  ('LendDetail', 'UsingVerify', '审核', 60, 3),
  ('LendDetail', 'status', '状态', 70, 4),
  ('LendDetail', 'RevatTime', '归还时间', 130, 5),
  ('doclend', 'regDate', '登记时间', 130, 1),
  ('doclend', 'LendUser', '利用人', 80, 2),
  ('doclend', 'WorkUnits', '工作单位', 140, 3),
  ('doclend', 'ArchiveNo', '档号', 140, 4),
  ('doclend', 'typicalfield', '档案信息', 280, 5),
  ('doclend', 'UsingSpan', '期限(天)', 60, 6),
  ('UsingRegist', 'regDate', '登记时间', 130, 1),
  ('UsingRegist', 'LendUser', '利用人', 80, 2),
  ('UsingRegist', 'WorkUnits', '工作单位', 140, 3),
  ('UsingRegist', 'UsingDescr', '事由', 160, 4),
  ('UsingRegist', 'UsingPurpose', '利用目的', 90, 5),
  ('UsingRegist', 'UsingType', '方式', 50, 6),
  ('UsingRegist', 'UsingSpan', '期限(天)', 60, 7),
  ('UsingRegist', 'oper', '经办人', 70, 8),
  ('UsingPerson', 'LendUser', '姓名', 80, 1),
  ('UsingPerson', 'Sex', '性别', 40, 2),
  ('UsingPerson', 'WorkUnits', '工作单位', 160, 3),
  ('UsingPerson', 'PhoneNo', '电话', 100, 4),
  ('UsingPerson', 'Address', '地址', 200, 5),
  ('ArchiveQuery', 'regDate', '归档时间', 130, 1),
  ('ArchiveQuery', 'tabledesc', '档案类别', 90, 2),
  ('ArchiveQuery', 'typicalfield', '档案信息', 320, 3),
  ('ArchiveQuery', 'targettable', '目标表', 80, 4),
  ('ArchiveQuery', 'oper', '经办人', 70, 5),
  ('sysvalue', 'ini_desc', '名称', 120, 1),
  ('sysvalue', 'ini_value', '值', 200, 2),
  ('sysvalue', 'ini_message', '说明', 240, 3);

-- The retrieval form of the use module; its template is written by the report designer.
INSERT INTO dbfrtemplate (row_id, tablename, name, description, frfcontent, forder)
VALUES (137, '利用查询', '调卷单', '调卷单', NULL, 1);
