-- Stored procedures. The script runs at the install and again at every start of an earlier
-- install, so each procedure is dropped before it is created.

-- Entity states of the records of one use registration. The tables come from dbusingdetail
-- rows; only tables registered in dbtableinfo with a plain name are touched.
-- A loan (newStatus 1) takes only records that are in the storeroom (0): when one of them is
-- lent already or gone, the call fails and the caller's transaction is rolled back, so one
-- record is never lent twice. The documents of a lent volume (the level below, by pid) go with
-- it and count as lent. A return puts a record (and a volume's documents) back in store only
-- when no confirmed loan of it is still open.

DELIMITER //

DROP PROCEDURE IF EXISTS setRegistrationStatus //
CREATE PROCEDURE setRegistrationStatus(IN regId INT, IN newStatus INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE done INT DEFAULT 0;
  DECLARE tname VARCHAR(64);
  DECLARE ctab VARCHAR(64);
  DECLARE wanted INT;
  DECLARE changed INT;
  DECLARE tables CURSOR FOR
    SELECT DISTINCT t.tablename
      FROM dbusingdetail d INNER JOIN dbtableinfo t ON t.tablename = d.tablename
     WHERE d.regrowid = regId AND t.tablename REGEXP '^[A-Za-z_][A-Za-z0-9_]*$';
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;
  OPEN tables;
  next_table: LOOP
    FETCH tables INTO tname;
    IF done = 1 THEN
      LEAVE next_table;
    END IF;
    SET @folioman_status = newStatus, @folioman_reg = regId, @folioman_table = tname;
    SET @folioman_status_sql = CONCAT('UPDATE `', tname, '` e INNER JOIN dbusingdetail d ON d.srowid = e.row_id',
                                      ' SET e.EntityStatus = ? WHERE d.regrowid = ? AND d.tablename = ?',
                                      IF(newStatus = 1, ' AND e.EntityStatus = 0',
                                         CONCAT(' AND NOT EXISTS (SELECT 1 FROM dbusingdetail o',
                                                ' INNER JOIN dbusingregist g ON g.row_id = o.regrowid',
                                                ' WHERE o.tablename = d.tablename AND o.srowid = e.row_id AND o.status = 1',
                                                ' AND g.UsingType = 1 AND g.status = 1)')));
    PREPARE stmt FROM @folioman_status_sql;
    EXECUTE stmt USING @folioman_status, @folioman_reg, @folioman_table;
    SET changed = ROW_COUNT();
    DEALLOCATE PREPARE stmt;
    IF newStatus = 1 THEN
      SELECT count(*) INTO wanted FROM dbusingdetail WHERE regrowid = regId AND tablename = tname;
      IF changed < wanted THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'record lent already or not in the storeroom';
      END IF;
    END IF;

    -- An aggregate always gives a row, so the cursor's NOT FOUND handler is not set off here.
    SELECT MAX(c.childtable) INTO ctab
      FROM dbchildlist c INNER JOIN dbtableinfo t ON t.tablename = c.childtable
     WHERE c.tablename = tname AND c.childtable REGEXP '^[A-Za-z_][A-Za-z0-9_]*$';
    IF ctab IS NOT NULL THEN
      IF newStatus = 1 THEN
        SET @folioman_status_sql = CONCAT('UPDATE `', ctab, '` c INNER JOIN dbusingdetail d ON d.srowid = c.pid',
                                          ' SET c.EntityStatus = 1 WHERE d.regrowid = ? AND d.tablename = ?',
                                          ' AND c.EntityStatus = 0');
      ELSE
        SET @folioman_status_sql = CONCAT('UPDATE `', ctab, '` c INNER JOIN dbusingdetail d ON d.srowid = c.pid',
                                          ' SET c.EntityStatus = 0 WHERE d.regrowid = ? AND d.tablename = ?',
                                          ' AND c.EntityStatus = 1 AND NOT EXISTS (SELECT 1 FROM dbusingdetail o',
                                          ' INNER JOIN dbusingregist g ON g.row_id = o.regrowid',
                                          ' WHERE o.tablename = ''', ctab, ''' AND o.srowid = c.row_id AND o.status = 1',
                                          ' AND g.UsingType = 1 AND g.status = 1)');
      END IF;
      PREPARE stmt FROM @folioman_status_sql;
      EXECUTE stmt USING @folioman_reg, @folioman_table;
      DEALLOCATE PREPARE stmt;
    END IF;
  END LOOP;
  CLOSE tables;
END //

-- A confirmed loan: its records count as lent (1).
DROP PROCEDURE IF EXISTS setEntityStatus //
CREATE PROCEDURE setEntityStatus(IN regId INT, IN newStatus INT)
  MODIFIES SQL DATA
BEGIN
  CALL setRegistrationStatus(regId, newStatus);
END //

-- A closed return: its records are in the storeroom again (0).
DROP PROCEDURE IF EXISTS setDocStatus //
CREATE PROCEDURE setDocStatus(IN regId INT, IN newStatus INT)
  MODIFIES SQL DATA
BEGIN
  CALL setRegistrationStatus(regId, newStatus);
END //

DELIMITER ;

-- Category building blocks for the category templates: one entity table with the basic
-- fields, registered in dbtableinfo and laid out in dbugridinterface.
DELIMITER //

DROP PROCEDURE IF EXISTS createArchiveLevel //
CREATE PROCEDURE createArchiveLevel(IN tname VARCHAR(64), IN classId INT, IN levelDesc VARCHAR(60),
                                    IN unitWord VARCHAR(20), IN isVolume INT, IN isEntry INT,
                                    IN combinable INT)
  MODIFIES SQL DATA
BEGIN
  IF tname NOT REGEXP '^[A-Za-z_][A-Za-z0-9_]*$' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'invalid table name';
  END IF;
  -- ix_navigation serves the navigation tree over the default navigation fields (its GROUP BY
  -- within the library's scope); ArchiveNo, the default order field, lets a search stop early.
  SET @folioman_ddl = CONCAT('CREATE TABLE `', tname, '` (',
    ' row_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,',
    ' pid INT NOT NULL DEFAULT 0,',
    ' DocNo VARCHAR(100) NOT NULL DEFAULT '''',',
    ' MainTitle VARCHAR(500) NOT NULL DEFAULT '''',',
    ' SbtWord VARCHAR(255) NOT NULL DEFAULT '''',',
    ' WarehouseID VARCHAR(100) NOT NULL DEFAULT '''',',
    ' SerialNo VARCHAR(50) NOT NULL DEFAULT '''',',
    ' FilingYear VARCHAR(10) NOT NULL DEFAULT '''',',
    ' FondsNo VARCHAR(50) NOT NULL DEFAULT '''',',
    ' CatalogNo VARCHAR(50) NOT NULL DEFAULT '''',',
    ' CategoryNo VARCHAR(50) NOT NULL DEFAULT '''',',
    ' Retention VARCHAR(20) NOT NULL DEFAULT '''',',
    ' Security VARCHAR(20) NOT NULL DEFAULT '''',',
    ' ArchiveNo VARCHAR(100) NOT NULL DEFAULT '''',',
    ' PieceNo VARCHAR(20) NOT NULL DEFAULT '''',',
    ' PageNum INT NULL,',
    ' Note TEXT NULL,',
    ' oper VARCHAR(40) NOT NULL DEFAULT '''',',
    ' EntityStatus INT NOT NULL DEFAULT -1,',
    ' archiving INT NOT NULL DEFAULT -1,',
    ' combine INT NOT NULL DEFAULT 0,',
    ' permits INT NOT NULL DEFAULT 0,',
    ' isdelete INT NOT NULL DEFAULT 0,',
    ' KEY ix_pid (pid), KEY ix_archiveno (ArchiveNo),',
    ' KEY ix_navigation (archiving, FilingYear, Retention))');
  PREPARE stmt FROM @folioman_ddl;
  EXECUTE stmt;
  DEALLOCATE PREPARE stmt;

  INSERT INTO dbtableinfo (tablename, classid, content_desc, entity_unit, canusing, cancombine, canunknit,
                           orderField, copyfield, typicalfield, keywordfield, keyworddescr, groupfield,
                           jscript, doctype, volumeflag, entryflag)
  VALUES (tname, classId, levelDesc, unitWord, 1, combinable, isVolume, 'ArchiveNo',
          'FondsNo,CatalogNo,FilingYear,Retention,Security', 'ArchiveNo,MainTitle',
          'MainTitle,DocNo,SbtWord', '题名,文号,主题词', 'FilingYear,Retention', '', 0, isVolume, isEntry);

  -- dleft and dtop are steps from the field before, not places: a field beside the one
  -- before it steps 420 right and back up by the row height (22, the column's default); a
  -- new line starts again at the left margin, 10 pixels below. Every field ends within 690
  -- pixels, so that it fits the 700-pixel new-volume form too.
  INSERT INTO dbugridinterface (tablename, gfield, gdescription, gwidth, gorder, dorder, dleft, dtop, dwidth,
                                dfstyle, picklist, allowquery, allowcopy, allowgroup, allowcalcu, placesize)
  VALUES (tname, 'ArchiveNo',   '档号',     140,  1,  1,   0,   5, 300, 0, '', 1, 0, 0, 0, 0),
         (tname, 'FondsNo',     '全宗号',    70,  2,  2, 420,   -22, 150, 0, '', 1, 1, 0, 1, 0),
         (tname, 'CatalogNo',   '目录号',    70,  3,  3,   0,  10, 300, 0, '', 1, 1, 0, 2, 0),
         (tname, 'FilingYear',  '归档年度',  70,  4,  4, 420,  -22, 150, 0, '', 1, 1, 1, 3, 0),
         (tname, 'PieceNo',     '件号',      60,  5,  5,   0,  10, 300, 0, '', 0, 0, 0, 4, 4),
         (tname, 'DocNo',       '文号',     120,  6,  6, 420,  -22, 150, 0, '', 1, 0, 0, 0, 0),
         (tname, 'MainTitle',   '题名',     300,  7,  7,   0,  10, 570, 0, '', 1, 0, 0, 0, 0),
         (tname, 'SbtWord',     '主题词',   120,  8,  8,   0,  10, 570, 0, '', 1, 0, 0, 0, 0),
         (tname, 'CategoryNo',  '分类号',    80,  9,  9,   0,  10, 300, 0, '', 1, 1, 1, 0, 0),
         (tname, 'SerialNo',    '编号',      80, 10, 10, 420, -22, 150, 0, '', 1, 0, 0, 0, 0),
         (tname, 'Retention',   '保管期限',  70, 11, 11,   0,  10, 300, 3, '永久;长期;短期;30年;10年', 1, 1, 1, 0, 0),
         (tname, 'Security',    '密级',      60, 12, 12, 420, -22, 150, 3, '公开;内部;秘密;机密;绝密', 1, 1, 1, 0, 0),
         (tname, 'PageNum',     '页数',      50, 13, 13,   0,  10, 60,  0, '', 0, 0, 0, 0, 0),
         (tname, 'WarehouseID', '存放位置', 100, 14, 14, 420, -22, 150, 0, '', 1, 1, 0, 0, 0),
         (tname, 'Note',        '备注',     150, 15, 15,   0,  10, 570, 0, '', 1, 0, 0, 0, 0),
         (tname, 'oper',        '录入人',    70, 16, 16,   0,  10, 300, 0, '', 1, 0, 0, 0, 0);
  UPDATE dbugridinterface SET greadonly = 1 WHERE tablename = tname AND gfield = 'oper';
END //

-- A new category row: the next class_index and its bit.
DROP PROCEDURE IF EXISTS addCategory //
CREATE PROCEDURE addCategory(IN tname VARCHAR(64), IN title VARCHAR(60), IN image INT, OUT classId INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE idx INT;
  SELECT IFNULL(MAX(class_index), -1) + 1 INTO idx FROM dbclasslist;
  INSERT INTO dbclasslist (tablename, class_desc, ImageIndex, class_index, bitIndex)
  VALUES (tname, title, image, idx, POW(2, idx));
  SET classId = LAST_INSERT_ID();
END //

DELIMITER ;
