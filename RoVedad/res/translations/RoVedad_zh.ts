<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SuerMessageBox</name>
    <message><source>cancel</source><translation>取消</translation></message>
    <message><source>confirm</source><translation>确认</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>yes</source><translation>是</translation></message>
    <message><source>no</source><translation>否</translation></message>
    <message><source>I got it</source><translation>我知道了</translation></message>
    <message><source>Ok</source><translation>确定</translation></message>
    <message><source>Download</source><translation>下载</translation></message>
    <message><source>Start upgrade</source><translation>开始升级</translation></message>
    <message><source>quit KIVO</source><translation>退出KIVO</translation></message>
    <message><source>download package</source><translation>下载安装包</translation></message>
    <message><source>see recommand config</source><translation>查看推荐配置</translation></message>
    <message><source>Upload in background</source><translation>后台上传</translation></message>
    <message><source>Close application</source><translation>关闭应用</translation></message>
    <message><source>Go to the creation center to view</source><translation>前往创作中心查看</translation></message>
</context>
<context>
    <name>SureCheckMessageBox</name>
    <message><source>Automatically generates subtitle tracks</source><translation>自动生成字幕轨道</translation></message>
    <message><source>cancel</source><translation>取消</translation></message>
    <message><source>confirm</source><translation>确认</translation></message>
</context>
<context>
    <name>CKvWaitingDialog</name>
    <message><source>cancel</source><translation>取消</translation></message>
</context>
<context>
    <name>CKvMsgDialog</name>
    <message><source>OK</source><translation>确定</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
</context>
<context>
    <name>CKvReverseDialog</name>
    <message><source>Clip is being reversed...%1%</source><translation>片段倒放中...%1%</translation></message>
    <message><source>cancel</source><translation>取消</translation></message>
</context>
<context>
    <name>CKvColorDialog</name>
    <message><source>Select Color</source><translation>选择颜色</translation></message>
    <message><source>ok</source><translation>确定</translation></message>
    <message><source>cancel</source><translation>取消</translation></message>
</context>
<context>
    <name>CKvFileDialogUtils</name>
    <message><source>Select export path</source><translation>选择导出路径</translation></message>
</context>
<context>
    <name>BPlayerPanelPreviewWidget</name>
    <message><source>Restore</source><translation>还原</translation></message>
    <message><source>Complete</source><translation>完成</translation></message>
    <message><source>Rotate：%1°</source><translation>旋转：%1°</translation></message>
</context>
<context>
    <name>BPlayerPanelTitleWidget</name>
    <message><source>Restore</source><translation>还原</translation></message>
    <message><source>Complete</source><translation>完成</translation></message>
</context>
<context>
    <name>BPlayerPanelControlWidget</name>
    <message><source>material duration</source><translation>素材总时长</translation></message>
    <message><source>track duration</source><translation>轨道总时长</translation></message>
    <message><source>Reset</source><translation>重置</translation></message>
    <message><source>Add to track</source><translation>添加到轨道</translation></message>
    <message><source>Exit preview</source><translation>退出预览</translation></message>
    <message><source>Custom</source><translation>自定义</translation></message>
</context>
<context>
    <name>BAspectRatioMenu</name>
    <message><source>Original</source><translation>原始比例</translation></message>
</context>
<context>
    <name>BPreviewPlayerWidget</name>
    <message><source>multiple:</source><translation>倍速：</translation></message>
    <message><source>The clips in the player below can be directly dragged into the storyline splitter</source><translation>下方播放器中的片段支持直接拖入故事线分镜中</translation></message>
</context>
</TS>
