-- 档案类目模板: 三层档案目录 (以科技档案为模板): 项目, 案卷 and 卷内文件.
-- Three entity tables with the basic fields: 文号, 题名, 主题词, 存放位置, 编号, 归档年度,
-- 全宗号, 目录号, 分类号, 保管期限, 档号, 件号, 页数 and the state fields.
-- The console sets the category's name as @tabletitle on the seventh line, so nothing
-- before that line may use it. Table names follow the new category's number.
--
SET @folioman_title = IFNULL(NULLIF(@tabletitle, ''), '新档案类目');
SET @folioman_n = (SELECT IFNULL(MAX(row_id), 0) + 1 FROM dbclasslist);
SET @folioman_t1 = CONCAT('da', @folioman_n, 'xm');
SET @folioman_t2 = CONCAT('da', @folioman_n, 'aj');
SET @folioman_t3 = CONCAT('da', @folioman_n, 'jn');
CALL addCategory(@folioman_t1, @folioman_title, 3, @folioman_class);
CALL createArchiveLevel(@folioman_t1, @folioman_class, '项目', '项', 0, 1, 0);
CALL createArchiveLevel(@folioman_t2, @folioman_class, '案卷', '卷', 1, 0, 1);
CALL createArchiveLevel(@folioman_t3, @folioman_class, '卷内文件', '件', 0, 0, 1);
INSERT INTO dbchildlist (tablename, childtable) VALUES (@folioman_t1, @folioman_t2), (@folioman_t2, @folioman_t3);
SET @tabletitle = NULL;
