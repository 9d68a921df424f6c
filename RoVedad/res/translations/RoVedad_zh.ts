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
<context>
    <name>BAudioPanel</name>
    <message><source>Volum</source><translation>音量</translation></message>
    <message><source>FadeIn</source><translation>淡入</translation></message>
    <message><source>FadeOut</source><translation>淡出</translation></message>
    <message><source>Denoise</source><translation>降噪</translation></message>
    <message><source>Currently does not support material with keyframes to apply to all</source><translation>暂不支持将带关键帧的素材应用到全部</translation></message>
    <message><source>This audio property has been applied to all audio without keyframes</source><translation>该音频属性已应用到全部无关键帧的音频</translation></message>
    <message><source>This audio property has been applied to all video&apos;s audio without keyframes</source><translation>该音频属性已应用到全部无关键帧的视频音频</translation></message>
    <message><source>none</source><translation>无</translation></message>
    <message><source>low</source><translation>低</translation></message>
    <message><source>middle</source><translation>中</translation></message>
    <message><source>high</source><translation>高</translation></message>
</context>
<context>
    <name>BBaseSpeedPanel</name>
    <message><source>Custom time</source><translation>自定义时长</translation></message>
    <message><source>Speed times</source><translation>倍速</translation></message>
    <message><source>Paraphonia</source><translation>保持音调</translation></message>
    <message><source>Back play</source><translation>倒放</translation></message>
</context>
<context>
    <name>BBlankPanel</name>
    <message><source>Draft name</source><translation>草稿名称</translation></message>
    <message><source>Draft location</source><translation>草稿位置</translation></message>
</context>
<context>
    <name>BColorPanel</name>
    <message><source>Temperature</source><translation>色温</translation></message>
    <message><source>Tint</source><translation>色调</translation></message>
    <message><source>Brightness</source><translation>亮度</translation></message>
    <message><source>Contrast</source><translation>对比度</translation></message>
    <message><source>Highlight</source><translation>高光</translation></message>
    <message><source>Shadow</source><translation>阴影</translation></message>
    <message><source>Saturation</source><translation>饱和度</translation></message>
    <message><source>Amount</source><translation>锐化</translation></message>
    <message><source>DarkAngel</source><translation>暗角</translation></message>
    <message><source>Frame</source><translation>画面</translation></message>
    <message><source>Color rectification</source><translation>色彩校正</translation></message>
    <message><source>Brightness adjustment</source><translation>明度调节</translation></message>
    <message><source>Effect enhancement</source><translation>效果增强</translation></message>
</context>
<context>
    <name>BCurveEditorWidget</name>
    <message><source>Time</source><translation>时间</translation></message>
    <message><source>Reset</source><translation>重置</translation></message>
</context>
<context>
    <name>BFilterPanel</name>
    <message><source>Frame</source><translation>画面</translation></message>
    <message><source>Filter Name</source><translation>滤镜名称</translation></message>
    <message><source>Effect Name</source><translation>特效名称</translation></message>
    <message><source>Filter Strength</source><translation>滤镜强度</translation></message>
    <message><source>Effect Strength</source><translation>特效强度</translation></message>
</context>
<context>
    <name>BFramePanel</name>
    <message><source>Base</source><translation>基础</translation></message>
    <message><source>Mask</source><translation>蒙版</translation></message>
    <message><source>CutOut</source><translation>抠像</translation></message>
    <message><source>Base adjust</source><translation>基础调节</translation></message>
    <message><source>Opacity</source><translation>不透明度</translation></message>
    <message><source>Zoom</source><translation>缩放</translation></message>
    <message><source>Position</source><translation>位置</translation></message>
    <message><source>Rotation</source><translation>旋转</translation></message>
    <message><source>Flip</source><translation>镜像</translation></message>
    <message><source>Clip frame</source><translation>裁剪</translation></message>
    <message><source>Up</source><translation>上</translation></message>
    <message><source>Down</source><translation>下</translation></message>
    <message><source>Left</source><translation>左</translation></message>
    <message><source>Right</source><translation>右</translation></message>
    <message><source>Currently does not support material with keyframes to apply to all</source><translation>暂不支持将带关键帧的素材应用到全部</translation></message>
    <message><source>Opacity, scale, coordinates, rotation, mirror properties applied to all images without keyframes</source><translation>不透明度、缩放、坐标、旋转、镜像属性已应用到全部无关键帧的图片</translation></message>
    <message><source>Opacity, scale, coordinates, rotation, mirror properties applied to all videos without keyframes</source><translation>不透明度、缩放、坐标、旋转、镜像属性已应用到全部无关键帧的视频</translation></message>
    <message><source>cutOut</source><translation>色度抠图</translation></message>
    <message><source>first choose color,then adjust it</source><translation>请先取色，再进行调节</translation></message>
    <message><source>Finder</source><translation>取色器</translation></message>
    <message><source>Intensity</source><translation>强度</translation></message>
    <message><source>Feather</source><translation>羽化</translation></message>
    <message><source>Vague</source><translation>模糊</translation></message>
    <message><source>Selection suggestions</source><translation>取色建议</translation></message>
    <message><source>Please select a point with medium brightness in the player</source><translation>请在播放器中选取亮度适中的点</translation></message>
    <message><source>Please move the white pointer out of the transition area first.</source><translation>请先将白色指针移出转场区域。</translation></message>
    <message><source>Please move the white pointer to the selected material area first.</source><translation>请先将白色指针移到所选素材区域内。</translation></message>
    <message><source>empty</source><translation>无</translation></message>
    <message><source>linear</source><translation>线性</translation></message>
    <message><source>mirror</source><translation>镜面</translation></message>
    <message><source>rectangular</source><translation>矩形</translation></message>
    <message><source>circle</source><translation>圆形</translation></message>
    <message><source>Size</source><translation>大小</translation></message>
    <message><source>Height</source><translation>高度</translation></message>
    <message><source>Width</source><translation>宽度</translation></message>
    <message><source>Edge Feather</source><translation>边缘羽化</translation></message>
    <message><source>Rounded</source><translation>圆角</translation></message>
    <message><source>Reverse</source><translation>反转</translation></message>
</context>
<context>
    <name>BKeyframeButton</name>
    <message><source>Previous keyframe</source><translation>上一关键帧</translation></message>
    <message><source>Next keyframe</source><translation>下一关键帧</translation></message>
    <message><source>Restore and delete</source><translation>恢复并删除</translation></message>
    <message><source>Add keyframe</source><translation>添加关键帧</translation></message>
    <message><source>Remove keyframe</source><translation>删除关键帧</translation></message>
</context>
<context>
    <name>BMetaDataPanel</name>
    <message><source>Material name:</source><translation>素材名称：</translation></message>
    <message><source>Track duration:</source><translation>时长：</translation></message>
    <message><source>Material format:</source><translation>素材格式：</translation></message>
    <message><source>Material size:</source><translation>素材大小：</translation></message>
</context>
<context>
    <name>BPanelInterface</name>
    <message><source>KIVO</source><translation>KIVO</translation></message>
    <message><source>Don&apos;t support multiple adjustment with keyframe now~</source><translation>暂不支持对带关键帧的素材批量调节~</translation></message>
    <message><source>The selected material contains keyframe for this property</source><translation>所选素材的该属性含有关键帧</translation></message>
    <message><source>I know</source><translation>我知道了</translation></message>
</context>
<context>
    <name>BPanelManager</name>
    <message><source>Draft info</source><translation>草稿信息</translation></message>
    <message><source>Fragment infor</source><translation>片段信息</translation></message>
    <message><source>Frame</source><translation>画面</translation></message>
    <message><source>Audio</source><translation>音频</translation></message>
    <message><source>Text Style</source><translation>文本样式</translation></message>
    <message><source>Caption Edit</source><translation>字幕编辑</translation></message>
    <message><source>Filter</source><translation>滤镜</translation></message>
    <message><source>Effect</source><translation>特效</translation></message>
    <message><source>Adjust color</source><translation>调色</translation></message>
    <message><source>Change speed</source><translation>变速</translation></message>
    <message><source>Transition</source><translation>转场</translation></message>
    <message><source>TextSpeech</source><translation>文本朗读</translation></message>
    <message><source>Three Series</source><translation>三联画面</translation></message>
    <message><source>Form</source><translation>属性</translation></message>
    <message><source>Reset</source><translation>重置</translation></message>
    <message><source>ApplyAll</source><translation>应用到全部</translation></message>
</context>
<context>
    <name>BPlaceholderPanel</name>
    <message><source>not available yet</source><translation>暂未开放</translation></message>
</context>
<context>
    <name>BSpeedPanel</name>
    <message><source>none</source><translation>无</translation></message>
    <message><source>custom</source><translation>自定义</translation></message>
    <message><source>montage</source><translation>蒙太奇</translation></message>
    <message><source>heroHour</source><translation>英雄时刻</translation></message>
    <message><source>bulletTime</source><translation>子弹时间</translation></message>
    <message><source>jumpCut</source><translation>跳接</translation></message>
    <message><source>flashForward</source><translation>闪进</translation></message>
    <message><source>flashBack</source><translation>闪出</translation></message>
    <message><source>BaseSpeed</source><translation>常规变速</translation></message>
    <message><source>CurveSpeed</source><translation>曲线变速</translation></message>
    <message><source>Quit CurveSpeed and use BaseSpeed</source><translation>退出曲线变速并使用常规变速</translation></message>
    <message><source>By using BaseSpeed, CurveSpeed will restore to the initial state</source><translation>使用常规变速后，曲线变速将恢复为初始状态</translation></message>
    <message><source>Confirm</source><translation>确认</translation></message>
    <message><source>Cancel</source><translation>取消</translation></message>
</context>
<context>
    <name>BSrcMissWarningPanel</name>
    <message><source>The Source asset is missing</source><translation>源素材丢失</translation></message>
    <message><source>Currently not support editing this asset</source><translation>暂不支持编辑该素材</translation></message>
</context>
<context>
    <name>BTransitionPanel</name>
    <message><source>Frame</source><translation>画面</translation></message>
    <message><source>Transition Name</source><translation>转场名称</translation></message>
    <message><source>Transition Time</source><translation>转场时长</translation></message>
    <message><source>Transition applied to all</source><translation>转场已应用到全部</translation></message>
</context>
<context>
    <name>BWarningPanel</name>
    <message><source>Multiple classes materials selected</source><translation>已选中多种类型的素材</translation></message>
    <message><source>The current status does not support any editing and adjustment!</source><translation>当前状态不支持任何编辑和调节！</translation></message>
</context>
<context>
    <name>CKvPageAsset</name>
    <message><source>all</source><translation>全部</translation></message>
    <message><source>video</source><translation>视频</translation></message>
    <message><source>picture</source><translation>图片</translation></message>
    <message><source>audio</source><translation>音频</translation></message>
    <message><source>Sort</source><translation>排序</translation></message>
    <message><source>Import</source><translation>导入</translation></message>
    <message><source>Delete</source><translation>删除</translation></message>
    <message><source>add to track</source><translation>添加到轨道</translation></message>
    <message><source>Reload</source><translation>重新链接</translation></message>
    <message><source>The selected material has already been used in the track, continue to delete the track material will be deleted at the same time, this operation is irreversible, do you want to continue?</source><translation>所选素材已在轨道中使用，继续删除将同时删除轨道中的素材，此操作不可撤销，是否继续？</translation></message>
    <message><source>Are you sure to delete? This operation cannot be withdrawn. Exercise caution when performing this operation.</source><translation>确定删除吗？此操作无法撤回，请谨慎操作。</translation></message>
    <message><source>warning</source><translation>警告</translation></message>
    <message><source>yes</source><translation>是</translation></message>
    <message><source>no</source><translation>否</translation></message>
    <message><source>Failed to import files %1, please check if this file is intact or the encode format of this file is supported</source><translation>%1 文件导入失败，请检查文件编码格式或源文件是否损坏</translation></message>
    <message><source>Failed to import files %1, could not import media files whose duration is longer than 8 hours</source><translation>%1 文件导入失败，暂不支持导入8小时以上的媒体文件</translation></message>
    <message><source>Failed to import files %1, could not import media files whose duration is shorter than 1 second</source><translation>%1 文件导入失败，暂不支持导入一秒钟以内的媒体文件</translation></message>
    <message><source>Open Asset</source><translation>导入素材</translation></message>
    <message><source>ok</source><translation>确定</translation></message>
    <message><source>cancel</source><translation>取消</translation></message>
    <message><source>Failed to import files</source><translation>文件导入失败</translation></message>
    <message><source>Select file</source><translation>选择文件</translation></message>
    <message><source>Failed to reload asset</source><translation>链接失败</translation></message>
</context>
<context>
    <name>KvStoryPanelMaterialSortMenu</name>
    <message><source>create date</source><translation>创建日期</translation></message>
    <message><source>recently used</source><translation>最近使用</translation></message>
    <message><source>import date</source><translation>导入日期</translation></message>
    <message><source>file type</source><translation>文件类型</translation></message>
    <message><source>duration</source><translation>时长</translation></message>
    <message><source>character recognition</source><translation>文字识别</translation></message>
    <message><source>scene label</source><translation>场景标签</translation></message>
    <message><source>ascending</source><translation>升序</translation></message>
    <message><source>descending</source><translation>降序</translation></message>
</context>
</TS>
