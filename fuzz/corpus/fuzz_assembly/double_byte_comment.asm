MOVA0001 ; テスト 　@clock=1
あ
