-- 档案类目模板: 单层档案目录 (以简化文书档案为模板).
-- One entity table with the basic fields: 文号, 题名, 主题词, 存放位置, 编号, 归档年度,
-- 全宗号, 目录号, 分类号, 保管期限, 档号, 件号, 页数 and the state fields.
-- The console sets the category's name as @tabletitle on the seventh line, so nothing
-- before that line may use it. Table names follow the new category's number.
--
SET @folioman_title = IFNULL(NULLIF(@tabletitle, ''), '新档案类目');
SET @folioman_n = (SELECT IFNULL(MAX(row_id), 0) + 1 FROM dbclasslist);
SET @folioman_t1 = CONCAT('da', @folioman_n, 'wj');
CALL addCategory(@folioman_t1, @folioman_title, 1, @folioman_class);
CALL createArchiveLevel(@folioman_t1, @folioman_class, @folioman_title, '件', 1, 1, 0);
SET @tabletitle = NULL;
